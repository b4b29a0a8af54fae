// The configuration pages and the multiplayer windows of the real program in
// a terminal (tmux, no display): each opens from the main menu, shows what it
// holds, takes a change typed in the pane and closes back to the menu; the
// changes saved on quitting land in the file that holds each; a key capture
// takes keys by the character typed; and the same keys give the same screen
// in a terminal as in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/session.h"
#include "e2e/terminal_session.h"

using e2e::ReadFile;
using e2e::Session;
using e2e::SettingIn;
using e2e::TerminalSession;

namespace {

// The main menu's buttons, top to bottom, as the menu's cursor counts them
// (the empty line between the launch button and the network games is no
// stop of it); the Level Warp window opens by its key, F2, instead.
enum MenuEntry {
    DISPLAY = 0,
    SOUND,
    KEYBOARD,
    MOUSE,
    GAMEPAD,
    COMPATIBILITY,
    LAUNCH,
    START_GAME,
    JOIN_GAME,
    MULTIPLAYER,
    WARP, // by F2
};

// Drives the main menu in the pane: its cursor stays on the last button
// pressed.
class TerminalMenu {
  public:
    explicit TerminalMenu(TerminalSession &s) : s_(s) {}
    void Open(MenuEntry entry) {
        if (entry == WARP) {
            s_.Keys({"F2"});
            return;
        }
        std::vector<std::string> keys = e2e::MenuMoves(&at_, entry);
        keys.push_back("Enter");
        s_.Keys(keys);
    }

  private:
    TerminalSession &s_;
    int at_ = 0;
};

// Escape on the main menu, then the quit dialog's "Yes" or "No".
void QuitSaving(TerminalSession &s, bool save) {
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitForPane("Exiting setup.")) << s.Report();
    s.Keys(save ? std::vector<std::string>{"Enter"} : std::vector<std::string>{"Down", "Enter"});
    ASSERT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
}

// Every window the main menu opens, in one run: what reaches it, what it
// shows in the pane, a change typed there and what the pane then shows, and
// for a saved setting the file that holds it and the value saved. The start,
// join and warp windows keep their choices for the launch only.
TEST(TerminalPages, EachOpensShowsItsRowsTakesAChangeAndClosesBackToTheMenu) {
    struct PageCase {
        MenuEntry entry;
        const char *title;
        std::vector<std::string> shown;
        std::vector<std::string> change; // tmux key names
        const char *changed;             // the pane after the change
        const char *file;                // null: nothing saved
        const char *setting;
        const char *value;
    };
    const char *main = "default.cfg";
    const char *extra = "quillane-vorl.cfg";
    const std::vector<PageCase> pages = {
        {DISPLAY,
         "Display Configuration",
         {"Full screen", "Window size", "640x480", "A=Advanced"},
         {"Down", "Right", "Space"},
         "(•) 512x400",
         extra,
         "screen_width",
         "512"},
        {SOUND,
         "Sound configuration",
         {"Sound effects      Digital", "OPL type", "Pitch-shifted sounds"},
         {"Down", "Left"},
         "Sound channels     ←           7 →",
         main,
         "snd_channels",
         "7"},
        {KEYBOARD,
         "Keyboard configuration",
         {"Move Forward   UP", "More controls...", "T=Test"},
         {"Down", "Delete"},
         "Move Backward  (none)",
         main,
         "key_down",
         "0"},
        {MOUSE,
         "Mouse configuration",
         {"(•) Enable mouse", "Fire/Attack             LEFT"},
         {"Down", "Down", "Down", "Down", "Right", "Right"},
         "Speed                   ←      7 →",
         main,
         "mouse_sensitivity",
         "7"},
        {GAMEPAD,
         "Gamepad/Joystick configuration",
         {"Controller        None set", "Turn left/right   AXIS #0"},
         {"Down", "Delete"},
         "Forward/backward  (none)",
         extra,
         "joystick_y_axis",
         "-1"},
        {COMPATIBILITY,
         "Compatibility",
         {"(•) Vanilla demo limit"},
         {"Space"},
         "( ) Vanilla savegame limit",
         extra,
         "vanilla_savegame_limit",
         "0"},
        {START_GAME,
         "Start multiplayer game",
         {"Game type   Co-operative", "UDP port    2342", "F10=Start"},
         {"Down", "Down", "Down", "Down", "Down", "Space"},
         "(•) Fast monsters",
         nullptr,
         nullptr,
         nullptr},
        {JOIN_GAME,
         "Join multiplayer game",
         {"Connect to address:", "Find server on local network...", "F10=Connect"},
         {"Enter", "1", "2", "7", ".", "0", ".", "0", ".", "1", "Enter"},
         "Connect to address: 127.0.0.1",
         nullptr,
         nullptr,
         nullptr},
        {MULTIPLAYER,
         "Multiplayer Configuration",
         {"Player name:  tester", "#10 No"},
         {"Enter", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "x", "y", "Enter"},
         "Player name:  xy ",
         extra,
         "player_name",
         "\"xy\""},
        {WARP,
         "Level Warp",
         // The start window's choice stands here too.
         {"Level warp  E1M1", "(•) Fast monsters"},
         {"Down", "Down", "Down", "Down", "Space"},
         "(•) Respawning monsters",
         nullptr,
         nullptr,
         nullptr},
    };
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    TerminalMenu menu(s);
    for (const PageCase &page : pages) {
        SCOPED_TRACE(page.title);
        menu.Open(page.entry);
        ASSERT_TRUE(s.WaitForPane(page.title)) << s.Report();
        ASSERT_TRUE(s.WaitForPane("ESC=Close")) << s.Report();
        for (const std::string &text : page.shown) {
            EXPECT_TRUE(s.PaneShows(text)) << text << "\n" << s.PaneText();
        }
        s.Keys(page.change);
        EXPECT_TRUE(s.WaitForPane(page.changed)) << s.Report();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitForPane("ESC=Close", false)) << s.Report();
        EXPECT_TRUE(s.PaneShows("Main Menu")) << s.PaneText();
        EXPECT_TRUE(s.PaneShows("ESC=Quit")) << s.PaneText();
    }
    QuitSaving(s, true);
    for (const PageCase &page : pages) {
        if (page.file != nullptr) {
            EXPECT_EQ(SettingIn(s.work() / page.file, page.setting), page.value)
                << page.title << ": " << page.setting << " in " << page.file;
        }
    }
}

// A capture in a terminal takes the character typed as the key that types
// it on a US keyboard, stored as that key's scan code; the keypad's own
// characters are refused; and the box says what only the graphical tool can
// take.
TEST(TerminalKeyCapture, TakesTheCharacterTypedAndRefusesTheKeypadsOwn) {
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    TerminalMenu menu(s);
    menu.Open(KEYBOARD);
    ASSERT_TRUE(s.WaitForPane("Keyboard configuration")) << s.Report();
    s.Keys({"Enter"});
    ASSERT_TRUE(s.WaitForPane("Press the new key...")) << s.Report();
    for (const char *note :
         {"In a terminal keys are taken by the", "character they type, as on a US keyboard.",
          "Modifier keys and key positions need", "the graphical setup tool."}) {
        EXPECT_TRUE(s.PaneShows(note)) << note << "\n" << s.PaneText();
    }
    for (const char *keypad : {"*", "+"}) {
        SCOPED_TRACE(keypad);
        s.Type(keypad);
        ASSERT_TRUE(s.WaitForPane("That key cannot be bound.")) << s.Report();
        EXPECT_TRUE(s.PaneShows("Modifier keys and key positions need")) << s.PaneText();
        EXPECT_TRUE(s.PaneShows("the graphical setup tool.")) << s.PaneText();
    }
    // The capture goes on after a refusal: a letter is taken.
    s.Type("w");
    ASSERT_TRUE(s.WaitForPane("Move Forward   W ")) << s.Report();
    EXPECT_FALSE(s.PaneShows("That key cannot be bound.")) << s.PaneText();
    // Punctuation is the key of the US typing block that types it.
    s.Keys({"Down", "Enter"});
    ASSERT_TRUE(s.WaitForPane("Press the new key...")) << s.Report();
    s.Type("/");
    ASSERT_TRUE(s.WaitForPane("Move Backward  / ")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitForPane("ESC=Close", false)) << s.Report();
    QuitSaving(s, true);
    const std::string main = s.work() / "default.cfg";
    EXPECT_EQ(SettingIn(main, "key_up"), "17");   // the W key
    EXPECT_EQ(SettingIn(main, "key_down"), "53"); // the "/" key
}

// Where two screen dumps differ: each row of characters or attributes that
// differs, as each back end has it.
std::string DumpDifference(const std::string &window, const std::string &terminal) {
    auto lines = [](const std::string &dump) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1) {
            out.push_back(dump.substr(start, end - start));
        }
        return out;
    };
    const std::vector<std::string> a = lines(window), b = lines(terminal);
    std::string report;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(none)";
        const std::string right = i < b.size() ? b[i] : "(none)";
        if (left != right) {
            report += (i < 25 ? "text row " + std::to_string(i)
                              : "attribute row " + std::to_string(i - 25)) +
                      ":\n  window:   " + left + "\n  terminal: " + right + "\n";
        }
    }
    return report;
}

// The real program in a window of its own X server (SDL) and in a terminal
// (GLYPHDECK_BACKEND=terminal) is fed the same keys through several windows;
// after each step the two write the same screen dump, cell for cell, and
// quitting with "Yes" writes the same files. The display page is left out:
// in a terminal it lists the window sizes only, where a window lists the
// screen's full-screen modes.
TEST(BothBackEnds, TheSameKeysGiveTheSameScreenDump) {
    struct Step {
        std::vector<std::string> keys; // xdotool's names
        const char *shown;             // on both screens once the keys are taken
    };
    const Step steps[] = {
        {{}, "Main Menu"},
        {{"Down", "Return"}, "Sound configuration"},
        {{"Down", "Left"}, "Sound channels     ←           7 →"},
        {{"Escape"}, "Configure Sound"},
        {{"Down", "Return"}, "Move Forward   UP"},
        // The capture box itself differs: in a terminal it says what only
        // the graphical tool can take.
        {{"Return", "s"}, "Move Forward   S "},
        {{"Down", "Down", "Down", "Down", "Down", "Return"}, "Extra keyboard controls"},
        {{"Escape"}, "More controls..."},
        {{"Escape", "Down", "Return"}, "Mouse configuration"},
        {{"Down", "Down", "Down", "Down", "Left"}, "Speed                   ←      4 →"},
        {{"Escape", "Down", "Return"}, "Gamepad/Joystick configuration"},
        {{"Down", "Delete"}, "Forward/backward  (none)"},
        {{"Escape", "Down", "Return"}, "(•) Vanilla demo limit"},
        {{"space"}, "( ) Vanilla savegame limit"},
        {{"Escape", "Down", "Down", "Down", "Down", "Return"}, "Player name:"},
        {{"Return", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
          "p", "q", "Return", "Down"},
         "Player name:  pq "},
        {{"Escape", "F2"}, "Level Warp"},
        {{"Escape", "Escape"}, "Exiting setup."},
    };
    Session window;
    // The pointer starts in the middle of the X screen, where SDL 2's
    // window (sdl12-compat) is placed: a menu row under it would be tinted
    // as hovered, which a terminal's pointer never does. It waits in the
    // screen's far corner, outside the window.
    e2e::Xdotool(window.display(), {"mousemove", "1279", "1023"});
    window.Start({"-game", "vorl"});
    TerminalSession::Options options;
    options.with_game = false;
    TerminalSession terminal(options);
    terminal.SetEnv("GLYPHDECK_BACKEND=terminal");
    terminal.Start({"-game", "vorl"});
    for (const Step &step : steps) {
        SCOPED_TRACE(step.shown);
        if (!step.keys.empty()) {
            window.Keys(step.keys);
            terminal.UserKeys(step.keys);
        }
        ASSERT_TRUE(window.WaitFor(step.shown)) << window.Report();
        ASSERT_TRUE(terminal.WaitFor(step.shown)) << terminal.Report();
        // Each takes the step's last keys in its own time: the dumps agree
        // once both have.
        bool same = false;
        for (int i = 0; i < 250 && !same; ++i) {
            same = window.Dump() == terminal.Dump();
            if (!same) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ASSERT_TRUE(same) << DumpDifference(window.Dump(), terminal.Dump());
    }
    window.Keys({"Return"});
    terminal.UserKeys({"Return"});
    ASSERT_EQ(window.Wait(), 0) << window.Report();
    ASSERT_EQ(terminal.Wait(), 0) << terminal.Report();
    for (const char *file : {"default.cfg", "quillane-vorl.cfg"}) {
        EXPECT_EQ(ReadFile(window.work() / file), ReadFile(terminal.work() / file)) << file;
    }
}

} // namespace
