// The terminal back end on real pseudo-terminals with real terminfo
// entries: what it writes, what it reads, and the terminal it leaves.
#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_keys.h"
#include "glyphdeck/gd_loop.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_window.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"

#include <gtest/gtest.h>

#include "glyphdeck/term/pty_job.h"
#include "support/test_support.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ptytest::JobLink;
using ptytest::JobOptions;
using ptytest::PtyJob;

constexpr int MENU_TOP = 7; // screen row of the first menu item
constexpr int MENU_ITEMS = 10;

// The job's screen, drawn by hand in the toolkit's cell format.
uint8_t cells[GD_COLUMNS * GD_ROWS * 2];

void put(int x, int y, int ch, int attr) {
    cells[(y * GD_COLUMNS + x) * 2] = static_cast<uint8_t>(ch);
    cells[(y * GD_COLUMNS + x) * 2 + 1] = static_cast<uint8_t>(attr);
}

void text(int x, int y, const char *s, int attr) {
    for (; *s != '\0'; ++s, ++x) {
        put(x, y, static_cast<unsigned char>(*s), attr);
    }
}

// The desktop: shaded background, a title bar on row 0 and a plain bar on
// row 24.
void desktop() {
    for (int y = 0; y < GD_ROWS; ++y) {
        for (int x = 0; x < GD_COLUMNS; ++x) {
            const bool bar = y == 0 || y == GD_ROWS - 1;
            put(x, y, bar ? ' ' : 177, bar ? 0x70 : 0x17);
        }
    }
    text(1, 0, "MARK title", 0x70);
}

// A framed window from (left, top) to (right, bottom), inclusive.
void box(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            int ch = ' ';
            if (y == top || y == bottom) {
                ch = 205;
            } else if (x == left || x == right) {
                ch = 186;
            }
            put(x, y, ch, 0x1F);
        }
    }
    put(left, top, 201, 0x1F);
    put(right, top, 187, 0x1F);
    put(left, bottom, 200, 0x1F);
    put(right, bottom, 188, 0x1F);
}

// A menu-like screen: a window of ten items, one of them highlighted.
void menu(int selected) {
    desktop();
    box(20, 5, 59, 18);
    text(30, 5, " Main menu ", 0x1E);
    for (int i = 0; i < MENU_ITEMS; ++i) {
        char item[40];
        std::snprintf(item, sizeof item, " Configure item number %-2d        ", i + 1);
        text(22, MENU_TOP + i, item, i == selected ? 0x70 : 0x1F);
    }
}

void toggle(int x, int y) {
    uint8_t &ch = cells[(y * GD_COLUMNS + x) * 2];
    ch = ch == 'x' ? 'y' : 'x';
}

// Changes count cells of a row, one after the other.
void change_run(int row, int count) {
    for (int i = 0; i < count; ++i) {
        toggle(22 + i, row);
    }
}

// Changes count cells spread over the screen, none beside another.
void change_scattered(int count) {
    for (int i = 0; i < count; ++i) {
        toggle((5 + 11 * i) % 78, (2 + 3 * i) % 22 + 1);
    }
}

bool single_event = false;

void report_event(JobLink &link, const GD_InputEvent &e) {
    switch (e.type) {
    case GD_EventType::Key:
        link.Report("K %d %u %d %d", e.code, e.key.modifiers, e.key.symbol, e.key.translated);
        break;
    case GD_EventType::Click:
        link.Report("C %d %d %d", e.code, e.x, e.y);
        break;
    case GD_EventType::Motion:
        link.Report("M %d %d", e.x, e.y);
        break;
    case GD_EventType::Quit:
        link.Report("Q");
        break;
    case GD_EventType::Redraw: {
        const TermStats &s = GD_TermGetStats();
        link.Report("R %d %d %d %d", s.too_small, s.origin_x, s.origin_y, s.view_top);
        break;
    }
    case GD_EventType::None:
        break;
    }
}

void present(JobLink &link, int focus_row, int blink_hidden, int cursor_x, int cursor_y) {
    const TermStats before = GD_TermGetStats();
    GD_Frame frame{cells, 0, 0, GD_COLUMNS, GD_ROWS, blink_hidden, cursor_x, cursor_y, focus_row};
    gd_term_backend.present(&frame);
    const TermStats &s = GD_TermGetStats();
    link.Report("P %llu %llu %llu %d %d %d %d",
                static_cast<unsigned long long>(s.last_present_bytes),
                static_cast<unsigned long long>(s.bytes_written),
                static_cast<unsigned long long>(s.cells_written - before.cells_written), s.view_top,
                s.origin_x, s.origin_y, s.too_small);
}

// Carries out one command of the test; false to end the job.
bool command(JobLink &link, const std::string &line) {
    std::istringstream in(line);
    std::string verb;
    int a = 0, b = 0;
    in >> verb >> a >> b;
    if (verb == "menu") {
        menu(a);
        present(link, MENU_TOP + a, 0, 22, MENU_TOP + a);
    } else if (verb == "tall") {
        // A window down to the bottom row, so that the row is not plain.
        desktop();
        box(10, 2, 69, GD_ROWS - 1);
        text(12, GD_ROWS - 2, "MARK bottom", 0x1F);
        present(link, a, 0, 12, a);
    } else if (verb == "colours") {
        desktop();
        put(0, 10, 'R', 0x1C); // bright red on blue
        put(1, 10, 'g', 0x02); // green on black
        put(2, 10, 'W', 0x7F); // bright white on grey
        put(3, 10, 'k', 0x74); // red on grey
        put(4, 10, 'B', 0x89); // bright blue on black, blinking
        present(link, -1, a, 0, 10);
    } else if (verb == "run") {
        change_run(a, b);
        present(link, -1, 0, -1, -1);
    } else if (verb == "scatter") {
        change_scattered(a);
        present(link, -1, 0, -1, -1);
    } else if (verb == "text") {
        gd_term_backend.set_text_input(a);
        link.Report("T");
    } else if (verb == "single") {
        single_event = a != 0;
        link.Report("S");
    } else if (verb == "escape") {
        GD_TermSetEscapeWait(a);
        link.Report("E");
    } else if (verb == "crash") {
        if (a == SIGABRT) {
            std::abort();
        }
        raise(a);
    } else if (verb == "title") {
        gd_term_backend.set_title("MARK\x1b]title\a");
        link.Report("T");
    } else if (verb == "wakeups") {
        link.Report("W %llu", static_cast<unsigned long long>(GD_TermGetStats().wakeups));
    } else if (verb == "quit") {
        gd_term_backend.stop();
        link.Report("stopped backend");
        return false;
    }
    return true;
}

// The job: starts the back end, then reports every event and carries out
// the test's commands, waiting on both through the back end's wait.
int terminal_job(JobLink &link) {
    GD_TermUseDescriptors(0, 1);
    if (gd_term_backend.start() == 0) {
        link.Report("failed");
        return 2;
    }
    link.Report("ready");
    std::deque<std::string> commands;
    for (;;) {
        GD_Watched watched{link.CommandFd(), 0};
        gd_term_backend.wait(&watched, 1, -1);
        GD_InputEvent e;
        // Single: one event per wait, as a loop does that draws in between.
        while (gd_term_backend.next_event(&e)) {
            report_event(link, e);
            if (single_event) {
                break;
            }
        }
        if (watched.ready != 0 && !link.ReadCommands(&commands)) {
            gd_term_backend.stop();
            return 3;
        }
        while (!commands.empty()) {
            const std::string line = commands.front();
            commands.pop_front();
            if (!command(link, line)) {
                return 0;
            }
        }
    }
}

// The numbers of a report line after its letter.
std::vector<long long> numbers(const std::string &line) {
    std::istringstream in(line.size() > 1 ? line.substr(2) : std::string());
    std::vector<long long> values;
    long long v;
    while (in >> v) {
        values.push_back(v);
    }
    return values;
}

struct Present {
    long long bytes, total, cells;
    int view_top, origin_x, origin_y, too_small;
};

// Sends a present command and waits until its bytes have arrived.
Present present_command(PtyJob &job, const std::string &line) {
    job.Command(line);
    const std::vector<long long> v = numbers(job.Await("P "));
    if (v.size() != 7) {
        ADD_FAILURE() << "bad present report";
        return {};
    }
    job.AwaitOutput(static_cast<size_t>(v[1]));
    return Present{v[0],
                   v[1],
                   v[2],
                   static_cast<int>(v[3]),
                   static_cast<int>(v[4]),
                   static_cast<int>(v[5]),
                   static_cast<int>(v[6])};
}

JobOptions options(const char *term, int columns = 80, int rows = 25) {
    JobOptions o;
    o.term = term;
    o.columns = columns;
    o.rows = rows;
    return o;
}

bool modes_equal(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool raw_modes(const termios &t) {
    return (t.c_lflag & (ICANON | ECHO)) == 0 && (t.c_lflag & ISIG) != 0 && (t.c_iflag & IXON) == 0;
}

size_t count(const std::string &haystack, const std::string &needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

void quit(PtyJob &job) {
    job.Command("quit");
    job.Await("stopped backend");
    EXPECT_EQ(job.AwaitEnd(), "exit 0");
}

// ---------------------------------------------------------------- output

TEST(TerminalOutput, EntersTheAlternateScreenAndLeavesItAsItWas) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    EXPECT_TRUE(raw_modes(job.Modes()));
    present_command(job, "menu 0");
    quit(job);
    job.Drain();
    const std::string &out = job.Output();
    EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u) << "the alternate screen comes first";
    EXPECT_NE(out.find("\x1b[?1000h\x1b[?1006h"), std::string::npos) << "mouse reports on";
    const size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(out.rfind("\x1b[?1006l\x1b[?1000l"), leave) << "mouse reports off before leaving";
    EXPECT_NE(out.find("MARK title"), std::string::npos);
    // Code page 437 arrives as UTF-8: the shading and the double frame.
    EXPECT_NE(out.find("\u2592"), std::string::npos);
    EXPECT_NE(out.find("\u2554\u2550"), std::string::npos);
    EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
}

TEST(TerminalOutput, ClearsOnExitWhereThereIsNoAlternateScreen) {
    for (const char *term : {"linux", "ansi"}) {
        SCOPED_TRACE(term);
        PtyJob job(options(term), terminal_job);
        ASSERT_EQ(job.Await("ready"), "ready");
        present_command(job, "menu 0");
        quit(job);
        job.Drain();
        const std::string &out = job.Output();
        EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);
        // The last thing written clears the screen.
        const std::string clear = "\x1b[H\x1b[J";
        ASSERT_GE(out.size(), clear.size());
        EXPECT_EQ(out.substr(out.size() - clear.size()), clear);
        EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    }
}

// A terminfo entry of 16 colours, compiled from xterm's: none is installed.
std::string sixteen_colour_terminfo(const test_support::TempDir &dir) {
    test_support::WriteFile(dir / "src", "qt-16color|terminal of 16 colours,\n"
                                         "\tcolors#16, pairs#256, use=xterm-256color,\n");
    const std::string command = "tic -x -o '" + dir.path() + "' '" + (dir / "src") + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return dir.path();
}

TEST(TerminalOutput, ColoursFollowTheTerminalsColourCount) {
    test_support::TempDir dir;
    const std::string sixteen = sixteen_colour_terminfo(dir);
    ASSERT_FALSE(sixteen.empty()) << "tic could not compile the test entry";
    struct Case {
        const char *term;
        std::string terminfo;
        std::vector<std::string> present; // sequences the colours need
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        // Bright red (12) as 91, blue background (1) as 44, red on grey
        // as 31 on 47, bright white as 97.
        {"xterm-256color",
         "",
         {"\x1b[91m", "\x1b[44m", "\x1b[32m", "\x1b[97m", "\x1b[47m"},
         {"\x1b[1m"}},
        {"qt-16color", sixteen, {"\x1b[91m", "\x1b[44m", "\x1b[97m"}, {"\x1b[1m"}},
        // Eight colours (the Linux console): bright is bold, never 90-97.
        {"linux", "", {"\x1b[1m", "\x1b[31m", "\x1b[44m", "\x1b[37m"}, {"\x1b[91m", "\x1b[97m"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term);
        JobOptions o = options(c.term);
        o.terminfo_dir = c.terminfo;
        PtyJob job(o, terminal_job);
        ASSERT_EQ(job.Await("ready"), "ready");
        const size_t from = job.Output().size();
        present_command(job, "colours 0");
        const std::string out = job.Output().substr(from);
        for (const std::string &s : c.present) {
            EXPECT_NE(out.find(s), std::string::npos) << testing::PrintToString(s);
        }
        for (const std::string &s : c.absent) {
            EXPECT_EQ(out.find(s), std::string::npos) << testing::PrintToString(s);
        }
        quit(job);
    }
}

TEST(TerminalOutput, BlinkingCellsFollowThePhaseHandedIn) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    present_command(job, "colours 0");
    // Hidden: only the blinking cell changes, to its background.
    Present hidden = present_command(job, "colours 1");
    EXPECT_EQ(hidden.cells, 1);
    const std::string tail = job.Output().substr(job.Output().size() - hidden.bytes);
    EXPECT_EQ(tail.find('B'), std::string::npos);
    Present shown = present_command(job, "colours 0");
    EXPECT_EQ(shown.cells, 1);
    EXPECT_NE(job.Output().substr(job.Output().size() - shown.bytes).find('B'), std::string::npos);
    quit(job);
}

TEST(TerminalOutput, BytesForASmallChangeFollowTheChangedCells) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    const Present whole = present_command(job, "menu 0");
    EXPECT_EQ(present_command(job, "menu 0").bytes, 0) << "an unchanged screen writes nothing";

    const Present moved = present_command(job, "menu 1");
    // Two rows of 33 cells change colour; the cursor moves to the new row.
    EXPECT_EQ(moved.cells, 66);
    EXPECT_LT(moved.bytes, 66 + 40);
    std::printf("[ figure ] focus moved one row on a menu screen: %lld bytes for %lld cells "
                "(the whole screen: %lld bytes)\n",
                moved.bytes, moved.cells, whole.bytes);
    testing::Test::RecordProperty("focus_move_bytes", static_cast<int>(moved.bytes));
    // The cursor is left on the focused item (row 8, column 22).
    const std::string tail = job.Output().substr(job.Output().size() - moved.bytes);
    EXPECT_TRUE(tail.ends_with("\x1b[9;23H") || tail.ends_with("\x1b[23G"))
        << testing::PrintToString(tail);

    // A cell costs at most its glyph (3 bytes), and a cell that does not
    // follow another one move (8) and a change of colours (10) besides.
    constexpr long long GLYPH = 3, MOVE = 8, PEN = 10;
    struct Case {
        const char *command;
        long long cells;
        bool scattered;
    };
    const Case cases[] = {
        {"run 10 1", 1, false}, {"run 10 5", 5, false},   {"run 11 30", 30, false},
        {"scatter 1", 1, true}, {"scatter 10", 10, true}, {"scatter 40", 40, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        const Present p = present_command(job, c.command);
        EXPECT_EQ(p.cells, c.cells);
        const long long per_run = c.scattered ? c.cells : 1;
        EXPECT_LE(p.bytes, c.cells * GLYPH + per_run * (MOVE + PEN));
    }
    quit(job);
}

TEST(TerminalOutput, TheTitleGoesToTheStatusLineWhereThereIsOne) {
    PtyJob job(options("tmux-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    job.Command("title");
    job.Await("T");
    job.Drain();
    // Control characters of the title cannot start sequences of their own.
    EXPECT_NE(job.Output().find("\x1b]0;MARK ]title \a"), std::string::npos);
    quit(job);
}

TEST(TerminalOutput, AddressesOpenOnlyWhereADesktopIsReachable) {
    test_support::ScopedEnv x("DISPLAY", nullptr);
    test_support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(gd_term_backend.open_address("https://example.invalid/setup"), 0);
}

TEST(TerminalOutput, IdleWaitsDoNotWakeUp) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    present_command(job, "menu 0");
    job.Command("wakeups");
    const long long before = numbers(job.Await("W "))[0];
    usleep(500 * 1000);
    job.Command("wakeups");
    const long long after = numbers(job.Await("W "))[0];
    // The one wake-up is the command asking.
    std::printf("[ figure ] wake-ups in 500 ms of idling: %lld\n", after - before - 1);
    EXPECT_EQ(after - before, 1);
    quit(job);
}

// ---------------------------------------------------------------- size

TEST(TerminalSize, LargerTerminalsShowTheScreenCentred) {
    PtyJob job(options("xterm-256color", 100, 30), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    const size_t from = job.Output().size();
    const Present p = present_command(job, "menu 0");
    EXPECT_EQ(p.origin_x, 10);
    EXPECT_EQ(p.origin_y, 2);
    EXPECT_EQ(p.view_top, 0);
    EXPECT_EQ(p.cells, GD_COLUMNS * GD_ROWS);
    // The first cell goes to row 3, column 11 (counted from 1).
    EXPECT_NE(job.Output().find("\x1b[3;11H", from), std::string::npos);
    quit(job);
}

TEST(TerminalSize, At80x24ThePlainBottomRowIsLeftOut) {
    PtyJob job(options("xterm-256color", 80, 24), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    const size_t from = job.Output().size();
    const Present p = present_command(job, "menu 9");
    EXPECT_EQ(p.view_top, 0);
    EXPECT_EQ(p.cells, GD_COLUMNS * (GD_ROWS - 1));
    EXPECT_NE(job.Output().find("MARK title", from), std::string::npos);
    EXPECT_EQ(job.Output().find("\x1b[25;", from), std::string::npos) << "no row 25";
    quit(job);
}

TEST(TerminalSize, At80x24TheViewFollowsTheFocusByOneRow) {
    PtyJob job(options("xterm-256color", 80, 24), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    // The window reaches the bottom row, so the row must be shown when the
    // focus is on it, at the cost of the title bar.
    struct Step {
        const char *command;
        int view_top;
    };
    const Step steps[] = {
        {"tall 10", 0}, {"tall 24", 1}, {"tall 5", 1}, {"tall 1", 1}, {"tall 0", 0}, {"menu 3", 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.command);
        const size_t from = job.Output().size();
        const Present p = present_command(job, s.command);
        EXPECT_EQ(p.view_top, s.view_top);
        if (std::strcmp(s.command, "tall 24") == 0) {
            EXPECT_NE(job.Output().find("MARK bottom", from), std::string::npos);
        }
    }
    quit(job);
}

TEST(TerminalSize, TooSmallShowsAMessageUntilLargeEnough) {
    PtyJob job(options("xterm-256color", 60, 20), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    const Present small = present_command(job, "menu 0");
    EXPECT_EQ(small.too_small, 1);
    EXPECT_EQ(small.cells, 0);
    EXPECT_NE(job.Output().find("too small (60x20)"), std::string::npos);

    // Growing to 80x24 brings the screen, shrinking brings the message back.
    size_t from = job.Output().size();
    job.Resize(80, 24);
    EXPECT_EQ(job.Await("R "), "R 0 0 0 0");
    job.Drain(200);
    EXPECT_NE(job.Output().find("MARK title", from), std::string::npos);

    from = job.Output().size();
    job.Resize(79, 24);
    EXPECT_EQ(job.Await("R "), "R 1 0 0 0");
    job.Drain(200);
    EXPECT_NE(job.Output().find("too small (79x24)", from), std::string::npos);

    job.Resize(90, 27);
    EXPECT_EQ(job.Await("R "), "R 0 5 1 0");
    quit(job);
}

// ---------------------------------------------------------------- input

struct KeyCase {
    const char *bytes;
    const char *report; // the event's report line
};

void expect_keys(PtyJob &job, const std::vector<KeyCase> &cases) {
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        job.Type(c.bytes);
        // A marker after each case shows that nothing else came of it.
        job.Type("~");
        const std::string want = c.report;
        if (!want.empty()) {
            EXPECT_EQ(job.Await(want.substr(0, 1) + " "), want);
        }
        EXPECT_EQ(job.Await("K "), "K 126 0 126 0") << "input after the case";
    }
}

TEST(TerminalInput, KeySequencesFromTerminfoAndTheCommonForms) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    // Shift is 1, Ctrl 2, Alt 4 in the reports' modifier bits.
    expect_keys(job, {
                         {"\x1bOA", "K 173 0 173 1"},    // terminfo's up, keypad mode
                         {"\x1b[A", "K 173 0 173 1"},    // the same key in cursor mode
                         {"\x1bOD", "K 172 0 172 1"},    // left
                         {"\x1b[1;2B", "K 175 1 175 1"}, // Shift+Down
                         {"\x1b[1;5C", "K 174 2 174 1"}, // Ctrl+Right
                         {"\x1bOP", "K 187 0 187 1"},    // F1
                         {"\x1b[15~", "K 191 0 191 1"},  // F5
                         {"\x1b[21~", "K 196 0 196 1"},  // F10
                         {"\x1b[24~", "K 216 0 216 1"},  // F12
                         {"\x1b[1;2P", "K 187 1 187 1"}, // Shift+F1
                         {"\x1bOH", "K 199 0 199 1"},    // Home
                         {"\x1bOF", "K 207 0 207 1"},    // End
                         {"\x1b[5~", "K 201 0 201 1"},   // Page Up
                         {"\x1b[6~", "K 209 0 209 1"},   // Page Down
                         {"\x1b[2~", "K 210 0 210 1"},   // Insert
                         {"\x1b[3~", "K 211 0 211 1"},   // Delete
                         {"\x1b[Z", "K 9 1 9 1"},        // Shift+Tab
                         {"\t", "K 9 0 9 1"},
                         {"\r", "K 13 0 13 1"},
                         {"\x7f", "K 127 0 127 1"},
                         {"\x1b[99x", ""}, // unknown: dropped whole
                     });
    quit(job);
}

TEST(TerminalInput, TheLinuxConsolesOwnSequences) {
    PtyJob job(options("linux"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    expect_keys(job, {
                         {"\x1b[[A", "K 187 0 187 1"}, // F1
                         {"\x1b[[E", "K 191 0 191 1"}, // F5
                         {"\x1b[1~", "K 199 0 199 1"}, // Home
                         {"\x1b[4~", "K 207 0 207 1"}, // End
                         {"\x1b\t", "K 9 1 9 1"},      // Shift+Tab
                         {"\x1b[A", "K 173 0 173 1"},
                         {"\x7f", "K 127 0 127 1"},
                     });
    quit(job);
}

TEST(TerminalInput, TypedCharactersInBothInputModes) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    expect_keys(job, {
                         {"a", "K 97 0 97 0"},
                         {"A", "K 65 1 65 0"},
                         {"\xc3\xa9", "K 617 0 233 0"},       // e acute: 233 + 384
                         {"\xe2\x82\xac", "K 8748 0 8364 0"}, // the euro sign
                         {"\x01", "K 1 2 97 0"},              // Ctrl+A
                         {"\x1bx", "K 120 4 120 0"},          // Alt+X
                         {"\xff", ""},                        // no character: dropped
                     });
    job.Command("text 0");
    job.Await("T");
    expect_keys(job, {
                         {"A", "K 97 1 65 0"},
                         {"\x01", "K 97 2 97 0"},
                         {"\x1bOB", "K 175 0 175 1"},
                     });
    quit(job);
}

TEST(TerminalInput, InputReadButNotTakenEndsTheNextWait) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    job.Command("single 1");
    job.Await("S");
    job.Type("ab\x1bOA");
    EXPECT_EQ(job.Await("K "), "K 97 0 97 0");
    EXPECT_EQ(job.Await("K "), "K 98 0 98 0");
    EXPECT_EQ(job.Await("K "), "K 173 0 173 1");
    quit(job);
}

TEST(TerminalInput, EscapeIsToldApartFromASequenceByItsWait) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    // Alone, Escape is the key once its wait has passed.
    job.Type("\x1b");
    EXPECT_EQ(job.Await("K "), "K 27 0 27 1");
    // Two Escapes are two keys; Escape before a sequence is Escape, then the key.
    job.Type("\x1b\x1b");
    EXPECT_EQ(job.Await("K "), "K 27 0 27 1");
    EXPECT_EQ(job.Await("K "), "K 27 0 27 1");
    job.Type("\x1b\x1b[B");
    EXPECT_EQ(job.Await("K "), "K 27 0 27 1");
    EXPECT_EQ(job.Await("K "), "K 175 0 175 1");
    // A sequence that arrives in two parts within the wait is one key.
    job.Command("escape 2000");
    job.Await("E");
    job.Type("\x1b");
    usleep(30 * 1000);
    job.Type("[B");
    EXPECT_EQ(job.Await("K "), "K 175 0 175 1");
    job.Type("\xc3");
    usleep(30 * 1000);
    job.Type("\xa9");
    EXPECT_EQ(job.Await("K "), "K 617 0 233 0");
    quit(job);
}

TEST(TerminalInput, MouseReportsAsClicksAndTheWheel) {
    // Centred in 100 x 30, so that positions are taken back to the screen.
    PtyJob job(options("xterm-256color", 100, 30), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    present_command(job, "menu 0");
    expect_keys(job, {
                         {"\x1b[<0;11;3M", "C 256 0 0"},     // left, on the screen's first cell
                         {"\x1b[<0;11;3m", ""},              // its release: nothing
                         {"\x1b[<2;50;15M", "C 257 39 12"},  // right
                         {"\x1b[<1;50;15M", "C 258 39 12"},  // middle
                         {"\x1b[<64;50;15M", "C 259 39 12"}, // wheel up
                         {"\x1b[<65;50;15M", "C 260 39 12"}, // wheel down
                         {"\x1b[<35;52;15M", "M 41 12"},     // a move to another cell
                         {"\x1b[M @/", "C 256 21 12"},       // the old encoding
                     });
    quit(job);
}

// The main loop on the terminal back end with an input poll of the
// program's own (the gamepad pages' controllers) and no periodic callback:
// nothing is typed, so only the loop's own slices let the poll be asked.
// The poll ends the loop at its fifth asking; the job reports how often it
// was asked.
int polls = 0;
int PollAndLeaveAtTheFifth(void *) {
    if (++polls < 5) {
        return 0;
    }
    GD_LeaveLoop();
    return 1;
}

TEST(TerminalLoop, AnInputPollIsAskedWhileNothingIsTyped) {
    PtyJob job(options("xterm-256color"), [](JobLink &link) {
        GD_TermUseDescriptors(0, 1);
        GD_UseBackend(&gd_term_backend);
        if (GD_Start() == 0) {
            link.Report("failed");
            return 2;
        }
        GD_OpenWindow("Polled");
        GD_SetInputPoll(PollAndLeaveAtTheFifth, nullptr);
        link.Report("ready");
        GD_RunLoop();
        GD_SetInputPoll(nullptr, nullptr);
        GD_Stop();
        link.Report("ended %d", polls);
        return 0;
    });
    ASSERT_EQ(job.Await("ready"), "ready");
    EXPECT_EQ(job.Await("ended"), "ended 5");
    EXPECT_EQ(job.AwaitEnd(), "exit 0");
}

// ---------------------------------------------------------------- restore

TEST(TerminalRestore, AfterACrashSignal) {
    for (const int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) {
        SCOPED_TRACE(strsignal(sig));
        PtyJob job(options("xterm-256color"), terminal_job);
        ASSERT_EQ(job.Await("ready"), "ready");
        present_command(job, "menu 0");
        job.Command("crash " + std::to_string(sig));
        const std::string end = job.AwaitEnd();
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer takes some of these signals over and exits.
        EXPECT_NE(end, "exit 0");
#else
        EXPECT_EQ(end, "signal " + std::to_string(sig));
#endif
        job.Drain();
        const std::string &out = job.Output();
        const size_t leave = out.rfind("\x1b[?1049l");
        ASSERT_NE(leave, std::string::npos);
        EXPECT_GT(leave, out.rfind("MARK title"));
        EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    }
}

TEST(TerminalRestore, CtrlZSuspendsWithTheTerminalRestoredAndResumingRedraws) {
    PtyJob job(options("xterm-256color"), terminal_job);
    ASSERT_EQ(job.Await("ready"), "ready");
    present_command(job, "menu 2");
    size_t from = job.Output().size();
    job.Type("\x1a");
    EXPECT_EQ(job.Await("stopped"), "stopped " + std::to_string(SIGTSTP));
    job.Drain();
    EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    EXPECT_NE(job.Output().find("\x1b[?1049l", from), std::string::npos);

    from = job.Output().size();
    kill(job.Job(), SIGCONT);
    EXPECT_EQ(job.Await("continued"), "continued");
    EXPECT_EQ(job.Await("R "), "R 0 0 0 0");
    job.Drain(200);
    EXPECT_TRUE(raw_modes(job.Modes()));
    const std::string again = job.Output().substr(from);
    EXPECT_EQ(again.rfind("\x1b[?1049h", 0), 0u);
    EXPECT_NE(again.find("MARK title"), std::string::npos) << "the screen is drawn again";
    EXPECT_NE(again.find("Configure item number 3"), std::string::npos);

    // Keys work as before.
    job.Type("\x1bOB");
    EXPECT_EQ(job.Await("K "), "K 175 0 175 1");
    quit(job);
    EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
}

TEST(TerminalRestore, TheRestoreEntryPointPutsTheTerminalBackOnce) {
    // What a termination signal's handler calls: the terminal is back, and
    // a second call writes nothing more.
    PtyJob job(options("xterm-256color"), [](JobLink &link) {
        GD_TermUseDescriptors(0, 1);
        if (gd_term_backend.start() == 0) {
            return 2;
        }
        GD_TermRestore();
        GD_TermRestore();
        link.Report("restored %llu",
                    static_cast<unsigned long long>(GD_TermGetStats().bytes_written));
        pause();
        return 0;
    });
    ASSERT_NE(job.Await("restored"), "");
    job.Drain();
    EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    EXPECT_EQ(count(job.Output(), "\x1b[?1049l"), 1u);
}

TEST(TerminalStart, RefusesWhatIsNoTerminalOrADumbOneAndSaysWhy) {
    struct Case {
        const char *term;
        bool piped_input, piped_output;
        const char *why;
    };
    const Case cases[] = {
        {"dumb", false, false, "The terminal type \"dumb\" cannot show the terminal interface.\n"},
        {"no-such-terminal-type", false, false,
         "The terminal type \"no-such-terminal-type\" is not known to terminfo.\n"},
        // A terminal type that could start a sequence of its own is shown
        // harmless.
        {"bad\x1b]0;x\a", false, false,
         "The terminal type \"bad?]0;x?\" is not known to terminfo.\n"},
        {"xterm-256color", true, false,
         "The terminal interface needs a terminal on standard input.\n"},
        {"xterm-256color", false, true,
         "The terminal interface needs a terminal on standard output.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PtyJob job(options(c.term), [&c](JobLink &link) {
            int p[2];
            if (pipe(p) != 0) {
                return 2;
            }
            GD_TermUseDescriptors(c.piped_input ? p[0] : 0, c.piped_output ? p[1] : 1);
            if (gd_term_backend.start() != 0) {
                link.Report("started");
                return 0;
            }
            const char *why = GD_TermStartFailure();
            link.Report("failed %s", why != nullptr ? why : "(none)\n");
            return 0;
        });
        EXPECT_EQ(job.Await("failed") + "\n", std::string("failed ") + c.why);
        EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    }
}

// Where SDL cannot start (here: a video driver that does not exist) at a
// terminal the terminal back end could use, the hint after the failure names
// the way to ask for it; not where the terminal could not carry the screen,
// nor where the user insisted on SDL.
TEST(TerminalStart, AFailedSdlStartAtAUsableTerminalNamesTheTerminalBackEnd) {
    const std::string named = "GLYPHDECK_BACKEND=terminal";
    struct Case {
        const char *term;
        const char *backend; // GLYPHDECK_BACKEND, or none
        bool hinted;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, true},         {"xterm-256color", "no-such-back-end", true},
        {"xterm-256color", "sdl", false},          {"dumb", nullptr, false},
        {"no-such-terminal-type", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + (c.backend != nullptr ? c.backend : "-"));
        PtyJob job(options(c.term), [&c](JobLink &link) {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            if (c.backend != nullptr) {
                setenv("GLYPHDECK_BACKEND", c.backend, 1);
            } else {
                unsetenv("GLYPHDECK_BACKEND");
            }
            GD_TermUseDescriptors(0, 1);
            GD_OfferTerminalBackend(&gd_term_backend);
            GD_UseBackend(nullptr);
            if (GD_Start() != 0) {
                link.Report("started");
                return 0;
            }
            const char *reason = GD_StartFailureReason();
            const char *hint = GD_StartFailureHint();
            std::string text = hint != nullptr ? hint : "";
            for (char &ch : text) {
                ch = ch == '\n' ? '|' : ch;
            }
            link.Report("failed %s %s", GD_CurrentBackend()->name,
                        reason != nullptr ? "reason" : "-");
            link.Report("hint %s", text.c_str());
            return 0;
        });
        EXPECT_EQ(job.Await("failed"), "failed sdl -");
        const std::string hint = job.Await("hint");
        EXPECT_EQ(hint.find(named) != std::string::npos, c.hinted) << hint;
        // One line, ending the hint.
        if (c.hinted) {
            EXPECT_TRUE(hint.ends_with(named + ".|")) << hint;
        }
        EXPECT_TRUE(modes_equal(job.Modes(), job.InitialModes()));
    }
}

// ---------------------------------------------------------------- the toolkit above

// Where the cursor is after the bytes written, as a terminal moves it: the
// absolute, column and forward moves the back end writes, one column for
// every character; other sequences leave it. Rows and columns from 0.
struct CursorCell {
    int row = 0, col = 0;
};
CursorCell cursor_after(const std::string &out) {
    CursorCell at;
    for (size_t i = 0; i < out.size();) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
            size_t end = i + 2;
            while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7e)) {
                ++end;
            }
            if (end >= out.size()) {
                break;
            }
            const std::string params = out.substr(i + 2, end - i - 2);
            const int first = params.empty() || params[0] == '?' ? 1 : std::atoi(params.c_str());
            const size_t semi = params.find(';');
            switch (out[end]) {
            case 'H':
                at.row = (params.empty() ? 1 : first) - 1;
                at.col = (semi == std::string::npos ? 1 : std::atoi(params.c_str() + semi + 1)) - 1;
                break;
            case 'G':
                at.col = first - 1;
                break;
            case 'C':
                at.col += first;
                break;
            default:
                break;
            }
            i = end + 1;
        } else if (byte == 0x1b && i + 1 < out.size() && out[i + 1] == ']') {
            const size_t bell = out.find('\a', i);
            i = bell == std::string::npos ? out.size() : bell + 1;
        } else if (byte == 0x1b && i + 1 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')')) {
            i += 3; // a character set chosen
        } else if (byte == 0x1b) {
            i += 2;
        } else {
            if (byte >= 0x20 && (byte & 0xC0) != 0x80) {
                ++at.col; // one character (a UTF-8 lead byte or ASCII)
            }
            ++i;
        }
    }
    return at;
}

// The toolkit itself on the terminal back end: a window of three buttons
// whose last one lies on the screen's bottom row. "focus N" focuses button
// N and paints the desktop; the report gives the button's cell and the view.
int toolkit_job(JobLink &link) {
    GD_TermUseDescriptors(0, 1);
    GD_UseBackend(&gd_term_backend);
    if (GD_Start() == 0) {
        link.Report("failed");
        return 2;
    }
    GD_SetScreenTitle("MARK title");
    Window *window = GD_OpenWindow(nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        GD_PutAction(window, slot, nullptr);
    }
    Button *buttons[3] = {GD_MakeButton("First"), GD_MakeButton("Second"),
                          GD_MakeButton("MARK bottom")};
    for (Button *b : buttons) {
        GD_Append(window, b);
    }
    // The frame's top row holds the separator; the buttons follow it.
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, 10, GD_ROWS - 4);
    link.Report("ready");
    std::deque<std::string> commands;
    for (;;) {
        GD_Watched watched{link.CommandFd(), 0};
        gd_term_backend.wait(&watched, 1, -1);
        if (watched.ready != 0 && !link.ReadCommands(&commands)) {
            GD_Stop();
            return 3;
        }
        while (!commands.empty()) {
            std::istringstream in(commands.front());
            commands.pop_front();
            std::string verb;
            int n = 0;
            in >> verb >> n;
            if (verb == "quit") {
                GD_DismissWindow(window);
                GD_Stop();
                link.Report("stopped backend");
                return 0;
            }
            GD_FocusWidget(window, buttons[n]);
            GD_PaintDesktop();
            const TermStats &s = GD_TermGetStats();
            link.Report("F %d %d %d %llu", buttons[n]->x, buttons[n]->y, s.view_top,
                        static_cast<unsigned long long>(s.bytes_written));
        }
    }
}

TEST(TerminalToolkit, TheCursorRestsOnTheFocusedWidgetAndA24RowViewFollowsIt) {
    struct Step {
        int button;
        int view_top; // at 80x24; always 0 at 80x25
    };
    // The window reaches the bottom row: a focus there moves the view down
    // by one row, and a focus back above it keeps the view while its row is
    // shown.
    const Step steps[] = {{0, 0}, {2, 1}, {1, 1}, {0, 1}, {2, 1}};
    for (const int rows : {GD_ROWS, GD_ROWS - 1}) {
        SCOPED_TRACE(rows);
        PtyJob job(options("xterm-256color", GD_COLUMNS, rows), toolkit_job);
        ASSERT_EQ(job.Await("ready"), "ready");
        for (const Step &step : steps) {
            SCOPED_TRACE(step.button);
            job.Command("focus " + std::to_string(step.button));
            const std::vector<long long> v = numbers(job.Await("F "));
            ASSERT_EQ(v.size(), 4u);
            job.AwaitOutput(static_cast<size_t>(v[3]));
            const int x = static_cast<int>(v[0]);
            const int y = static_cast<int>(v[1]);
            const int view_top = rows == GD_ROWS ? 0 : step.view_top;
            EXPECT_EQ(v[2], view_top);
            const CursorCell at = cursor_after(job.Output());
            EXPECT_EQ(at.row, y - view_top);
            EXPECT_EQ(at.col, x);
        }
        EXPECT_NE(job.Output().find("MARK bottom"), std::string::npos);
        quit(job);
    }
}

// ---------------------------------------------------------------- a real terminal

// The screens drawn in tmux, one present after the other, so that every
// shortcut of the cursor's movement is checked by a real terminal.
void draw_sequence(bool to_terminal) {
    const auto show = [to_terminal](int focus_row) {
        if (to_terminal) {
            GD_Frame frame{cells, 0, 0, GD_COLUMNS, GD_ROWS, 0, 22, focus_row, focus_row};
            gd_term_backend.present(&frame);
        }
    };
    menu(0);
    show(MENU_TOP);
    menu(1);
    show(MENU_TOP + 1);
    change_run(10, 5);
    show(MENU_TOP + 1);
    change_scattered(10);
    show(MENU_TOP + 1);
    change_run(10, 2);
    change_run(10, 7);
    show(MENU_TOP + 1);
    change_scattered(40);
    show(MENU_TOP + 1);
}

// What the screen shows, as text lines.
std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int y = 0; y < GD_ROWS; ++y) {
        std::string line;
        for (int x = 0; x < GD_COLUMNS; ++x) {
            char buffer[4];
            char *end = UTF8_Put(buffer, GD_GlyphCodePoint(cells[(y * GD_COLUMNS + x) * 2]));
            line.append(buffer, end);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// Run by the test below inside tmux: draws the sequence, says so, and keeps
// the screen until the test has read it.
TEST(TerminalInTmux, DISABLED_Job) {
    const char *dir = std::getenv("GD_TERM_TMUX_JOB");
    if (dir == nullptr) {
        GTEST_SKIP() << "only run inside the tmux test";
    }
    const std::string base = dir;
    ASSERT_EQ(gd_term_backend.start(), 1);
    draw_sequence(true);
    test_support::WriteFile(base + "/done", "done");
    for (int i = 0; i < 3000 && !std::filesystem::exists(base + "/captured"); ++i) {
        usleep(10 * 1000);
    }
    gd_term_backend.stop();
}

TEST(TerminalInTmux, WhatIsShownIsTheScreen) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tmux is not installed";
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    struct Size {
        int columns, rows, origin_x, origin_y, shown_rows;
    };
    // At 80x24 the menu's plain bottom row is left out.
    for (const Size size :
         {Size{80, 25, 0, 0, 25}, Size{100, 30, 10, 2, 25}, Size{80, 24, 0, 0, 24}}) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        test_support::TempDir dir;
        test_support::WriteFile(dir / "tmux.conf",
                                "set -g default-terminal tmux-256color\nset -g status off\n");
        const std::string tmux =
            "tmux -L qt-term-" + std::to_string(getpid()) + " -f '" + (dir / "tmux.conf") + "' ";
        const std::string job = "env GD_TERM_TMUX_JOB='" + dir.path() + "' '" + self +
                                "' --gtest_filter=TerminalInTmux.DISABLED_Job "
                                "--gtest_also_run_disabled_tests";
        const std::string start = tmux + "new-session -d -x " + std::to_string(size.columns) +
                                  " -y " + std::to_string(size.rows) + " \"" + job + "\"";
        ASSERT_EQ(std::system(start.c_str()), 0);
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "done"); ++i) {
            usleep(10 * 1000);
        }
        const bool drawn = std::filesystem::exists(dir / "done");
        usleep(100 * 1000); // tmux reads the last bytes
        const std::string capture = tmux + "capture-pane -p > '" + (dir / "pane") + "'";
        const int captured = std::system(capture.c_str());
        test_support::WriteFile(dir / "captured", "");
        usleep(100 * 1000);
        if (std::system((tmux + "kill-server 2>/dev/null").c_str()) != 0) {
            // The server may have gone with its last pane already.
        }
        ASSERT_TRUE(drawn) << "the job did not draw";
        ASSERT_EQ(captured, 0);

        draw_sequence(false);
        const std::vector<std::string> want = screen_lines();
        std::istringstream pane(test_support::ReadFile(dir / "pane"));
        std::vector<std::string> got;
        for (std::string line; std::getline(pane, line);) {
            got.push_back(line);
        }
        ASSERT_GE(got.size(), static_cast<size_t>(size.origin_y + size.shown_rows));
        for (int y = 0; y < size.shown_rows; ++y) {
            EXPECT_EQ(trimmed(got[size.origin_y + y]),
                      trimmed(std::string(size.origin_x, ' ') + want[y]))
                << "row " << y;
        }
    }
}

} // namespace
