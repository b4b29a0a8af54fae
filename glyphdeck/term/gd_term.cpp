#include "glyphdeck/term/gd_term.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_keys.h"
#include "glyphdeck/gd_desktop.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/term/gd_term_keys.h"
#include "glyphdeck/term/gd_terminfo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int CELL_COUNT = GD_COLUMNS * GD_ROWS;
// A look no cell has: a background never has its fourth bit set.
constexpr uint16_t LOOK_UNKNOWN = 0xFFFF;
// Switches xterm's mouse reports on (presses and releases, in the SGR 1006
// encoding) and off again. No terminfo capability names them.
constexpr char MOUSE_ON[] = "\x1b[?1000h\x1b[?1006h";
constexpr char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1000l";
// Crash signals: the terminal is put back before they end the program.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int CRASH_COUNT = sizeof crash_signals / sizeof crash_signals[0];
// The PC palette order (blue is 1, red 4) in the ANSI order (red is 1).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal's capabilities, read once at start.
struct Capabilities {
    const char *cup = nullptr;
    const char *hpa = nullptr;
    const char *cuf = nullptr;
    const char *setaf = nullptr;
    const char *setab = nullptr;
    std::string sgr0, bold, rev, clear, tsl, fsl;
    int colors = 0;
    bool auto_margin = false;   // writing the last column wraps...
    bool wrap_deferred = false; // ...only at the next character
    bool status_line = false;
    bool mouse = false;
};

// The pen the next character is written with.
struct Pen {
    int fg = -1; // terminal colour number, or -1 for none
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen &) const = default;
};

// Everything here that a signal handler touches is a sig_atomic_t or was
// prepared before the handlers were installed.
int input_fd = 0;
int output_fd = 1;
// Why the last start failed, one line; empty after a start that worked.
std::string start_failure;
volatile sig_atomic_t started = 0;
volatile sig_atomic_t modes_active = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
// 1 while another program has the terminal (GD_TermHandOver): resuming
// from Ctrl+Z then leaves it alone.
volatile sig_atomic_t handed_over = 0;
termios saved_modes{};
termios raw_modes{};
char enter_bytes[256];
size_t enter_length = 0;
char restore_bytes[256];
size_t restore_length = 0;
int wake_pipe[2] = {-1, -1};
struct sigaction previous_winch {};
struct sigaction previous_tstp {};
struct sigaction previous_cont {};
struct sigaction previous_crash[CRASH_COUNT];

Capabilities caps;
TermDecoder decoder;
int text_input = 1;
uint32_t modifiers_now = 0;
bool input_ended = false;
bool quit_reported = false;
int pointer_x = -1;
int pointer_y = -1;

// The layout: what part of the screen is shown where.
int term_columns = 0;
int term_rows = 0;
int origin_x = 0;
int origin_y = 0;
int view_top = 0;
int view_rows = GD_ROWS;
bool too_small = false;
bool message_shown = false;

// What each shown row holds, by view row: character, background and
// foreground as drawn, or LOOK_UNKNOWN.
uint16_t shown[GD_ROWS][GD_COLUMNS];
int cursor_row = -1; // where the terminal's cursor is, -1 when unknown
int cursor_col = -1;
Pen pen;
bool pen_known = false;

// The last frame presented, for drawing again after a resize or a resume.
uint8_t last_cells[CELL_COUNT * 2];
GD_Frame last_frame{};
bool have_frame = false;

std::string out;
TermStats stats{};

uint64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Async-signal-safe: used by the restore as well.
void write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void flush_output() {
    if (out.empty()) {
        return;
    }
    write_all(output_fd, out.data(), out.size());
    stats.bytes_written += out.size();
    out.clear();
}

void wake() {
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
    }
}

void enter_modes() {
    tcsetattr(input_fd, TCSADRAIN, &raw_modes);
    write_all(output_fd, enter_bytes, enter_length);
    modes_active = 1;
}

void on_winch(int) {
    const int saved_errno = errno;
    resized = 1;
    wake();
    errno = saved_errno;
}

// Ctrl+Z: the terminal is put back before the program stops, and taken
// again when it goes on (on_cont).
void on_tstp(int) {
    const int saved_errno = errno;
    GD_TermRestore();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Stopped here until continued.
    sigaction(SIGTSTP, &ours, nullptr);
    errno = saved_errno;
}

void on_cont(int) {
    const int saved_errno = errno;
    if (started && !handed_over) {
        enter_modes();
        continued = 1;
        wake();
    }
    errno = saved_errno;
}

void on_crash(int sig) {
    GD_TermRestore();
    for (int i = 0; i < CRASH_COUNT; ++i) {
        if (crash_signals[i] == sig) {
            sigaction(sig, &previous_crash[i], nullptr);
        }
    }
    // Blocked until this handler returns; then the previous action takes it
    // (a fault that happens again does the same).
    raise(sig);
}

void install(int sig, void (*handler)(int), struct sigaction *previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, previous);
}

void store_bytes(char *buffer, size_t *length, const std::string &bytes) {
    *length = bytes.size() < 256 ? bytes.size() : 0;
    std::memcpy(buffer, bytes.data(), *length);
}

void read_capabilities() {
    caps = Capabilities{};
    caps.cup = TI_String("cup");
    caps.hpa = TI_String("hpa");
    caps.cuf = TI_String("cuf");
    caps.setaf = TI_String("setaf");
    caps.setab = TI_String("setab");
    caps.sgr0 = TI_Plain("sgr0");
    caps.bold = TI_Plain("bold");
    caps.rev = TI_Plain("rev");
    caps.clear = TI_Plain("clear");
    caps.colors = caps.setaf != nullptr && caps.setab != nullptr ? TI_Number("colors") : 0;
    caps.auto_margin = TI_Flag("am");
    caps.wrap_deferred = TI_Flag("xenl");
    caps.status_line = TI_Flag("hs") && TI_String("tsl") != nullptr;
    if (caps.status_line) {
        caps.tsl = TI_Format(TI_String("tsl"), 0);
        caps.fsl = TI_Plain("fsl");
    }
    caps.mouse = TI_String("kmous") != nullptr;

    const std::string smcup = TI_Plain("smcup");
    std::string enter = smcup + TI_Plain("smkx");
    std::string leave;
    if (caps.mouse) {
        enter += MOUSE_ON;
        leave += MOUSE_OFF;
    }
    leave += caps.sgr0 + TI_Plain("rmkx");
    // Without an alternate screen the drawing would stay behind.
    leave += smcup.empty() ? caps.clear : TI_Plain("rmcup");
    store_bytes(enter_bytes, &enter_length, enter);
    store_bytes(restore_bytes, &restore_length, leave);
}

struct KeyCapability {
    const char *name;
    int code;
    uint32_t modifiers;
};

constexpr KeyCapability key_capabilities[] = {
    {"kcuu1", KEY_UP, 0},
    {"kcud1", KEY_DOWN, 0},
    {"kcuf1", KEY_RIGHT, 0},
    {"kcub1", KEY_LEFT, 0},
    {"khome", KEY_HOME, 0},
    {"kend", KEY_END, 0},
    {"kpp", KEY_PGUP, 0},
    {"knp", KEY_PGDN, 0},
    {"kich1", KEY_INS, 0},
    {"kdch1", KEY_DEL, 0},
    {"kbs", KEY_BKSP, 0},
    {"kent", KEY_ENTER, 0},
    {"kcbt", KEY_TAB, GD_MOD_SHIFT},
    {"kf1", KEY_F1, 0},
    {"kf2", KEY_F2, 0},
    {"kf3", KEY_F3, 0},
    {"kf4", KEY_F4, 0},
    {"kf5", KEY_F5, 0},
    {"kf6", KEY_F6, 0},
    {"kf7", KEY_F7, 0},
    {"kf8", KEY_F8, 0},
    {"kf9", KEY_F9, 0},
    {"kf10", KEY_F10, 0},
    {"kf11", KEY_F11, 0},
    {"kf12", KEY_F12, 0},
    // Terminals number the shifted function keys on from 13.
    {"kf13", KEY_F1, GD_MOD_SHIFT},
    {"kf14", KEY_F2, GD_MOD_SHIFT},
    {"kf15", KEY_F3, GD_MOD_SHIFT},
    {"kf16", KEY_F4, GD_MOD_SHIFT},
    {"kf17", KEY_F5, GD_MOD_SHIFT},
    {"kf18", KEY_F6, GD_MOD_SHIFT},
    {"kf19", KEY_F7, GD_MOD_SHIFT},
    {"kf20", KEY_F8, GD_MOD_SHIFT},
    {"kf21", KEY_F9, GD_MOD_SHIFT},
    {"kf22", KEY_F10, GD_MOD_SHIFT},
    {"kf23", KEY_F11, GD_MOD_SHIFT},
    {"kf24", KEY_F12, GD_MOD_SHIFT},
    {"kLFT", KEY_LEFT, GD_MOD_SHIFT},
    {"kRIT", KEY_RIGHT, GD_MOD_SHIFT},
    {"kri", KEY_UP, GD_MOD_SHIFT},
    {"kind", KEY_DOWN, GD_MOD_SHIFT},
    {"kHOM", KEY_HOME, GD_MOD_SHIFT},
    {"kEND", KEY_END, GD_MOD_SHIFT},
    {"kIC", KEY_INS, GD_MOD_SHIFT},
    {"kDC", KEY_DEL, GD_MOD_SHIFT},
    {"kPRV", KEY_PGUP, GD_MOD_SHIFT},
    {"kNXT", KEY_PGDN, GD_MOD_SHIFT},
};

std::vector<TermKeySequence> terminal_keys() {
    std::vector<TermKeySequence> keys;
    for (const KeyCapability &k : key_capabilities) {
        if (const char *s = TI_String(k.name)) {
            keys.push_back(TermKeySequence{s, k.code, k.modifiers});
        }
    }
    return keys;
}

void make_raw_modes() {
    raw_modes = saved_modes;
    // Bytes as they come, no echo, no flow control; the signal keys keep
    // working (Ctrl+C, Ctrl+Z).
    raw_modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                ICRNL | IXON | IXOFF);
    raw_modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw_modes.c_lflag |= ISIG;
    raw_modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw_modes.c_cflag |= CS8;
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
}

void forget_shown() {
    for (auto &row : shown) {
        for (uint16_t &look : row) {
            look = LOOK_UNKNOWN;
        }
    }
    cursor_row = cursor_col = -1;
    pen_known = false;
}

// Reads the terminal's size and lays the screen out in it, starting from a
// cleared terminal.
void lay_out() {
    winsize ws{};
    int cols = 0, rows = 0;
    if (ioctl(output_fd, TIOCGWINSZ, &ws) == 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
    if (cols <= 0 || rows <= 0) {
        cols = TI_Number("cols");
        rows = TI_Number("lines");
    }
    term_columns = cols;
    term_rows = rows;
    too_small = cols < GD_COLUMNS || rows < GD_ROWS - 1;
    view_rows = rows >= GD_ROWS ? GD_ROWS : GD_ROWS - 1;
    origin_x = too_small ? 0 : (cols - GD_COLUMNS) / 2;
    origin_y = rows >= GD_ROWS ? (rows - GD_ROWS) / 2 : 0;
    view_top = 0;
    message_shown = false;
    out += caps.sgr0;
    out += caps.clear;
    forget_shown();
    stats.columns = cols;
    stats.rows = rows;
    stats.origin_x = origin_x;
    stats.origin_y = origin_y;
    stats.view_rows = view_rows;
    stats.view_top = 0;
    stats.too_small = too_small ? 1 : 0;
}

void move_to(int row, int col) {
    if (row == cursor_row && col == cursor_col) {
        return;
    }
    std::string best = TI_Format(caps.cup, row, col);
    if (row == cursor_row && cursor_col >= 0) {
        const std::string column = TI_Format(caps.hpa, col);
        if (!column.empty() && column.size() < best.size()) {
            best = column;
        }
        if (col > cursor_col) {
            const std::string forward = TI_Format(caps.cuf, col - cursor_col);
            if (!forward.empty() && forward.size() < best.size()) {
                best = forward;
            }
        }
    }
    out += best;
    cursor_row = row;
    cursor_col = col;
}

int luminance(int colour) {
    const PaletteEntry &p = gd_palette[colour & 15];
    return p.r * 3 + p.g * 6 + p.b;
}

Pen pen_for(int fg, int bg) {
    Pen p;
    if (caps.colors >= 16) {
        p.fg = ansi_colour[fg & 7] + (fg & 8);
        p.bg = ansi_colour[bg & 7];
    } else if (caps.colors >= 8) {
        // The Linux console and its like: bright foregrounds are bold.
        p.fg = ansi_colour[fg & 7];
        p.bg = ansi_colour[bg & 7];
        p.bold = (fg & 8) != 0;
    } else {
        // No colours: bright text is bold, dark text on a light ground is
        // shown reversed.
        p.bold = (fg & 8) != 0;
        p.reverse = luminance(bg) > luminance(fg);
    }
    return p;
}

void use_pen(const Pen &want) {
    if (pen_known && pen == want) {
        return;
    }
    // Bold and reverse only end with everything else.
    if (!pen_known || (pen.bold && !want.bold) || (pen.reverse && !want.reverse)) {
        out += caps.sgr0;
        pen = Pen{};
        pen_known = true;
    }
    if (want.bold && !pen.bold) {
        out += caps.bold;
    }
    if (want.reverse && !pen.reverse) {
        out += caps.rev;
    }
    if (want.fg >= 0 && want.fg != pen.fg) {
        out += TI_Format(caps.setaf, want.fg);
    }
    if (want.bg >= 0 && want.bg != pen.bg) {
        out += TI_Format(caps.setab, want.bg);
    }
    pen = want;
}

uint16_t look_of(const uint8_t *cell, bool blink_hidden) {
    int ch = cell[0];
    const int attr = cell[1];
    const int bg = (attr >> 4) & 7;
    int fg = attr & 15;
    // A hidden blinking character is a blank, also for a screen reader.
    if ((attr & 0x80) && blink_hidden) {
        ch = ' ';
        fg = bg;
    }
    return static_cast<uint16_t>((ch << 8) | (bg << 4) | fg);
}

void put_glyph(uint16_t look) {
    use_pen(pen_for(look & 15, (look >> 4) & 7));
    char buffer[4];
    char *end = UTF8_Put(buffer, GD_GlyphCodePoint(look >> 8));
    out.append(buffer, end);
    ++cursor_col;
    ++stats.cells_written;
    if (cursor_col >= term_columns) {
        cursor_row = cursor_col = -1; // the terminal's wrap rule decides
    }
}

// The bottom row of the desktop is one cell repeated: a row like that can
// be left out of a view one row short.
bool bottom_row_plain(const uint8_t *cells) {
    const uint8_t *row = cells + (GD_ROWS - 1) * GD_COLUMNS * 2;
    for (int col = 1; col < GD_COLUMNS; ++col) {
        if (row[col * 2] != row[0] || row[col * 2 + 1] != row[1]) {
            return false;
        }
    }
    return true;
}

int choose_view_top(const GD_Frame &frame) {
    if (view_rows == GD_ROWS || bottom_row_plain(frame.cells)) {
        return 0;
    }
    // One row short: the view moves by its one row to keep the focus shown.
    if (frame.focus_row >= view_top + view_rows) {
        return 1;
    }
    if (frame.focus_row >= 0 && frame.focus_row < view_top) {
        return 0;
    }
    return view_top;
}

void show_size_message() {
    if (message_shown) {
        return;
    }
    message_shown = true;
    out += TI_Format(caps.cup, 0, 0);
    char text[96];
    std::snprintf(text, sizeof text, "The terminal is too small (%dx%d): 80x24 is needed.",
                  term_columns, term_rows);
    out += text;
    cursor_row = cursor_col = -1;
}

// Draws the cells of one view row that differ from what is shown. A short
// run of unchanged cells in the same colours is written again where that is
// shorter than moving over it.
void draw_row(const GD_Frame &frame, int screen_row, int left, int right) {
    const int view_row = screen_row - view_top;
    const int row = origin_y + view_row;
    const uint8_t *cells = frame.cells + screen_row * GD_COLUMNS * 2;
    uint16_t *seen = shown[view_row];
    const bool last_row = row == term_rows - 1;
    for (int col = left; col < right; ++col) {
        const uint16_t look = look_of(cells + col * 2, frame.blink_hidden != 0);
        if (seen[col] == look) {
            continue;
        }
        const int tcol = origin_x + col;
        // A terminal that wraps at once would scroll on its last cell.
        if (last_row && tcol == term_columns - 1 && caps.auto_margin && !caps.wrap_deferred) {
            continue;
        }
        if (cursor_row == row && cursor_col >= origin_x && tcol > cursor_col &&
            tcol - cursor_col <= 3) {
            bool same = pen_known;
            for (int c = cursor_col - origin_x; same && c < col; ++c) {
                same = seen[c] != LOOK_UNKNOWN && pen_for(seen[c] & 15, (seen[c] >> 4) & 7) == pen;
            }
            if (same) {
                for (int c = cursor_col - origin_x; c < col; ++c) {
                    put_glyph(seen[c]);
                }
            }
        }
        move_to(row, tcol);
        put_glyph(look);
        seen[col] = look;
    }
}

void draw_frame(const GD_Frame &frame) {
    if (too_small) {
        show_size_message();
        return;
    }
    int left = frame.left < 0 ? 0 : frame.left;
    int right = frame.right > GD_COLUMNS ? GD_COLUMNS : frame.right;
    int top = frame.top < 0 ? 0 : frame.top;
    int bottom = frame.bottom > GD_ROWS ? GD_ROWS : frame.bottom;
    const int new_top = choose_view_top(frame);
    if (new_top != view_top) {
        // Every shown row now holds another screen row.
        view_top = new_top;
        stats.view_top = view_top;
        left = top = 0;
        right = GD_COLUMNS;
        bottom = GD_ROWS;
    }
    const int first = top > view_top ? top : view_top;
    const int end = bottom < view_top + view_rows ? bottom : view_top + view_rows;
    for (int r = first; r < end; ++r) {
        draw_row(frame, r, left, right);
    }
    if (frame.cursor_y >= view_top && frame.cursor_y < view_top + view_rows &&
        frame.cursor_x >= 0 && frame.cursor_x < GD_COLUMNS) {
        move_to(origin_y + frame.cursor_y - view_top, origin_x + frame.cursor_x);
    }
}

void present_frame(const GD_Frame &frame) {
    const uint64_t before = stats.bytes_written;
    draw_frame(frame);
    flush_output();
    stats.last_present_bytes = stats.bytes_written - before;
    if (stats.last_present_bytes > 0) {
        ++stats.presents;
    }
}

void drain_wake_pipe() {
    char buffer[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

// After a resize or a resume: lays the screen out again and draws the last
// frame whole. True when there was anything to do.
bool take_signals() {
    drain_wake_pipe();
    if (!resized && !continued) {
        return false;
    }
    resized = 0;
    continued = 0;
    lay_out();
    if (have_frame) {
        GD_Frame whole = last_frame;
        whole.left = whole.top = 0;
        whole.right = GD_COLUMNS;
        whole.bottom = GD_ROWS;
        present_frame(whole);
    } else {
        flush_output();
    }
    return true;
}

// Reads what the terminal has sent, without blocking.
void read_terminal() {
    if (input_ended) {
        return;
    }
    for (int i = 0; i < 16; ++i) {
        pollfd p{input_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return;
        }
        char buffer[4096];
        const ssize_t n = read(input_fd, buffer, sizeof buffer);
        if (n > 0) {
            decoder.Feed(buffer, static_cast<size_t>(n), now_ms());
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        input_ended = true; // end of file, or the terminal hung up
        return;
    }
}

GD_InputEvent key_event(int code, int32_t symbol, uint32_t mods, bool translated) {
    GD_InputEvent e{};
    e.type = GD_EventType::Key;
    e.code = code;
    e.key.symbol = symbol;
    e.key.scancode = 0;
    e.key.modifiers = mods;
    e.key.translated = translated ? 1 : 0;
    e.key.pressed = 1;
    modifiers_now = mods;
    return e;
}

// A typed character as the toolkit's key code, in the current input mode.
GD_InputEvent char_event(uint32_t cp, uint32_t mods) {
    switch (cp) {
    case '\r':
        return key_event(KEY_ENTER, KEY_ENTER, mods, true);
    case '\t':
        return key_event(KEY_TAB, KEY_TAB, mods, true);
    case 127:
        return key_event(KEY_BKSP, KEY_BKSP, mods, true);
    case 27:
        return key_event(KEY_ESC, KEY_ESC, mods, true);
    default:
        break;
    }
    if (cp >= 1 && cp <= 26) {
        // Ctrl with a letter; raw-key input names the letter.
        const int letter = static_cast<int>(cp) + 'a' - 1;
        return key_event(text_input ? static_cast<int>(cp) : letter, letter, mods | GD_MOD_CTRL,
                         false);
    }
    if (cp >= 'A' && cp <= 'Z') {
        mods |= GD_MOD_SHIFT;
    }
    int code = cp < 128 ? static_cast<int>(cp) : static_cast<int>(cp) + GD_CHAR_BASE - 128;
    if (!text_input && cp >= 'A' && cp <= 'Z') {
        code = static_cast<int>(cp) + 'a' - 'A';
    }
    return key_event(code, static_cast<int32_t>(cp), mods, false);
}

// The event of one decoded input, or none (false).
bool translate(const TermInput &in, GD_InputEvent *event) {
    switch (in.kind) {
    case TermInput::Kind::Key:
        *event = key_event(in.code, in.code, in.modifiers, true);
        return true;
    case TermInput::Kind::Char:
        *event = char_event(in.code_point, in.modifiers);
        return true;
    case TermInput::Kind::Mouse: {
        const int x = in.x - origin_x;
        const int y = in.y - origin_y + view_top;
        modifiers_now = in.modifiers;
        const bool moved = x != pointer_x || y != pointer_y;
        pointer_x = x;
        pointer_y = y;
        *event = GD_InputEvent{};
        event->x = x;
        event->y = y;
        if (in.code != 0) {
            event->type = GD_EventType::Click;
            event->code = in.code;
            return true;
        }
        event->type = GD_EventType::Motion;
        return moved;
    }
    case TermInput::Kind::Ignored:
        break;
    }
    return false;
}

// TERM as it can be shown in one line of a message: anything but printable
// ASCII (a control character could start a sequence of its own) becomes
// "?", and a very long value is cut.
std::string shown_term(const char *term) {
    std::string shown;
    for (const char *p = term; *p != '\0' && shown.size() < 64; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return shown;
}

// Whether the terminal can carry the screen: an empty answer when it can,
// with its terminfo entry loaded (and its modes saved); otherwise one line
// saying why not, with nothing loaded.
std::string check_terminal() {
    if (!isatty(input_fd) || tcgetattr(input_fd, &saved_modes) != 0) {
        return "The terminal interface needs a terminal on standard input.\n";
    }
    if (!isatty(output_fd)) {
        return "The terminal interface needs a terminal on standard output.\n";
    }
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        return "The terminal interface needs the terminal's type: TERM is not set.\n";
    }
    if (std::strcmp(term, "dumb") == 0) {
        return "The terminal type \"dumb\" cannot show the terminal interface.\n";
    }
    if (!TI_Load(output_fd)) {
        return "The terminal type \"" + shown_term(term) + "\" is not known to terminfo.\n";
    }
    // A terminal whose cursor cannot be placed, or that prints on paper.
    if (TI_String("cup") == nullptr || TI_Flag("hc")) {
        TI_Unload();
        return "The terminal type \"" + shown_term(term) +
               "\" cannot place the cursor, as the terminal interface needs.\n";
    }
    return {};
}

int term_start() {
    if (started) {
        return 1;
    }
    start_failure = check_terminal();
    if (!start_failure.empty()) {
        return 0;
    }
    read_capabilities();
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        start_failure =
            std::string("The terminal could not be used: ") + std::strerror(errno) + ".\n";
        TI_Unload();
        return 0;
    }
    decoder.SetSequences(terminal_keys());
    decoder.Clear();
    make_raw_modes();
    text_input = 1;
    modifiers_now = 0;
    input_ended = quit_reported = false;
    pointer_x = pointer_y = -1;
    have_frame = false;
    resized = 0;
    continued = 0;
    handed_over = 0;
    started = 1;
    install(SIGWINCH, on_winch, &previous_winch);
    install(SIGTSTP, on_tstp, &previous_tstp);
    install(SIGCONT, on_cont, &previous_cont);
    for (int i = 0; i < CRASH_COUNT; ++i) {
        install(crash_signals[i], on_crash, &previous_crash[i]);
    }
    enter_modes();
    lay_out();
    flush_output();
    return 1;
}

void term_stop() {
    if (!started) {
        return;
    }
    GD_TermRestore();
    started = 0;
    sigaction(SIGWINCH, &previous_winch, nullptr);
    sigaction(SIGTSTP, &previous_tstp, nullptr);
    sigaction(SIGCONT, &previous_cont, nullptr);
    for (int i = 0; i < CRASH_COUNT; ++i) {
        sigaction(crash_signals[i], &previous_crash[i], nullptr);
    }
    for (int &fd : wake_pipe) {
        close(fd);
        fd = -1;
    }
    TI_Unload();
    out.clear();
}

void term_present(const GD_Frame *frame) {
    if (!started || frame == nullptr || frame->cells == nullptr) {
        return;
    }
    take_signals();
    std::memcpy(last_cells, frame->cells, sizeof last_cells);
    last_frame = *frame;
    last_frame.cells = last_cells;
    have_frame = true;
    present_frame(*frame);
}

int term_next_event(GD_InputEvent *event) {
    if (!started) {
        return 0;
    }
    if (take_signals()) {
        *event = GD_InputEvent{};
        event->type = GD_EventType::Redraw;
        return 1;
    }
    read_terminal();
    TermInput in;
    while (decoder.Next(&in, now_ms())) {
        if (translate(in, event)) {
            return 1;
        }
    }
    if (input_ended && !quit_reported) {
        quit_reported = true;
        *event = GD_InputEvent{};
        event->type = GD_EventType::Quit;
        return 1;
    }
    return 0;
}

int term_wait(GD_Watched *watched, int count, int timeout_ms) {
    if (!started) {
        return GD_WAIT_TIMEOUT;
    }
    for (int i = 0; i < count; ++i) {
        watched[i].ready = 0;
    }
    const uint64_t start = now_ms();
    std::vector<pollfd> set;
    for (;;) {
        if (resized || continued || (input_ended && !quit_reported)) {
            return GD_WAIT_INPUT;
        }
        const uint64_t now = now_ms();
        int limit = -1;
        if (timeout_ms >= 0) {
            const uint64_t passed = now - start;
            if (passed >= static_cast<uint64_t>(timeout_ms)) {
                return GD_WAIT_TIMEOUT;
            }
            limit = timeout_ms - static_cast<int>(passed);
        }
        if (decoder.Ready(now)) {
            return GD_WAIT_INPUT; // read earlier, not taken yet
        }
        if (decoder.Incomplete()) {
            // The rest of a sequence may never come: a lone Escape is
            // taken as the key once its wait has passed.
            const int left = static_cast<int>(decoder.Deadline() - now);
            if (limit < 0 || left < limit) {
                limit = left;
            }
        }
        set.clear();
        set.push_back(pollfd{input_ended ? -1 : input_fd, POLLIN, 0});
        set.push_back(pollfd{wake_pipe[0], POLLIN, 0});
        for (int i = 0; i < count; ++i) {
            set.push_back(pollfd{watched[i].object, POLLIN, 0});
        }
        const int n = poll(set.data(), set.size(), limit);
        ++stats.wakeups;
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return GD_WAIT_TIMEOUT;
        }
        int result = 0;
        if (set[0].revents != 0 || set[1].revents != 0) {
            result |= GD_WAIT_INPUT;
        }
        for (int i = 0; i < count; ++i) {
            const short r = set[2 + i].revents;
            if (r & POLLNVAL) {
                watched[i].ready = -1;
                result |= GD_WAIT_WATCHED;
            } else if (r != 0) {
                watched[i].ready = 1;
                result |= GD_WAIT_WATCHED;
            }
        }
        if (result != 0) {
            return result;
        }
    }
}

void term_set_title(const char *title) {
    if (!started || !caps.status_line || title == nullptr) {
        return;
    }
    out += caps.tsl;
    for (const char *p = title; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        out += (c < 32 || c == 127) ? ' ' : static_cast<char>(c);
    }
    out += caps.fsl;
    flush_output();
}

uint32_t term_modifiers() {
    return modifiers_now;
}

void term_set_text_input(int on) {
    text_input = on;
}

// A browser can be started only where a desktop is reachable; over SSH or
// on a console the caller shows the address instead.
int term_open_address(const char *address) {
    const char *x = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) {
        return 0;
    }
    GD_PlatformOpenAddress(address);
    return 1;
}

// The cell of the last mouse report (none before one: off the screen).
void term_pointer(int *x, int *y) {
    *x = pointer_x;
    *y = pointer_y;
}

uint32_t term_clock() {
    return static_cast<uint32_t>(now_ms());
}

// A terminal sends characters, not keys: it cannot tell a key's place.
unsigned term_layout_character(int) {
    return 0;
}

int term_could_start() {
    return GD_TermCouldStart() ? 1 : 0;
}

} // namespace

const GD_Backend gd_term_backend = {
    "terminal",
    term_start,
    term_stop,
    term_present,
    term_next_event,
    term_wait,
    term_set_title,
    term_modifiers,
    term_set_text_input,
    term_open_address,
    term_pointer,
    term_clock,
    term_layout_character,
    GD_TermStartFailure,
    term_could_start,
};

void GD_TermUseDescriptors(int in, int out_descriptor) {
    input_fd = in;
    output_fd = out_descriptor;
}

void GD_TermRestore() {
    if (!modes_active) {
        return;
    }
    modes_active = 0;
    write_all(output_fd, restore_bytes, restore_length);
    tcsetattr(input_fd, TCSADRAIN, &saved_modes);
}

const char *GD_TermStartFailure() {
    return start_failure.empty() ? nullptr : start_failure.c_str();
}

bool GD_TermCouldStart() {
    if (started) {
        return true;
    }
    if (!check_terminal().empty()) {
        return false;
    }
    TI_Unload();
    return true;
}

bool GD_TermRunning() {
    return started != 0;
}

void GD_TermHandOver() {
    if (!started) {
        return;
    }
    handed_over = 1;
    GD_TermRestore();
}

void GD_TermTakeBack() {
    if (!started || !handed_over) {
        return;
    }
    handed_over = 0;
    // Whatever the other program typed ahead is not the setup tool's.
    tcflush(input_fd, TCIFLUSH);
    decoder.Clear();
    enter_modes();
    // Laid out again and drawn whole at the next present: the terminal may
    // have another size now, and the other program drew over everything.
    continued = 1;
    wake();
}

void GD_TermSetEscapeWait(int ms) {
    decoder.SetEscapeWait(ms);
}

const TermStats &GD_TermGetStats() {
    return stats;
}
