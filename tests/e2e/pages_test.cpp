// The configuration pages of the real program under its own X server: what
// each family's pages show, what reaches the files, key capture on other
// keyboard layouts and beside another client's grab, mouse buttons, display
// modes of different screens, and the help pages.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::WriteFile;

namespace {

namespace fs = std::filesystem;

// The main menu's entries, top to bottom.
enum MenuEntry { DISPLAY = 0, SOUND = 1, KEYBOARD = 2, MOUSE = 3, COMPAT = 5, MULTIPLAYER = 9 };

// Drives the main menu: the cursor stays on the last entry opened.
class Menu {
  public:
    explicit Menu(Session &s) : s_(s) {}
    void Open(MenuEntry entry, const std::string &title) {
        std::vector<std::string> keys = e2e::MenuMoves(&at_, entry);
        keys.push_back("Return");
        s_.Keys(keys);
        ASSERT_TRUE(s_.WaitFor(title)) << s_.Report();
    }

  private:
    Session &s_;
    int at_ = 0;
};

std::string Xdotool(const Session &s, const std::vector<std::string> &args) {
    test_support::TempDir scratch;
    return test_support::RunProgram("/usr/bin/xdotool", args, scratch.path(),
                                    {"DISPLAY=" + s.display()})
        .out;
}

// The line of the screen that holds `text`, and the column (in characters)
// where it starts; -1 when it is not there.
std::pair<int, int> Find(const std::string &screen, const std::string &text) {
    int row = 0;
    size_t start = 0;
    while (start < screen.size()) {
        size_t end = screen.find('\n', start);
        const std::string line = screen.substr(start, end - start);
        const size_t at = line.find(text);
        if (at != std::string::npos) {
            // Columns count characters: the frames are multi-byte.
            int column = 0;
            for (size_t i = 0; i < at; ++i) {
                column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
            }
            return {row, column};
        }
        ++row;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {-1, -1};
}

std::string ProgramWindow(const Session &s) {
    std::string window = Xdotool(s, {"search", "--sync", "--name", "Quillane"});
    return window.substr(0, window.find('\n'));
}

// Moves the pointer to a character cell of the program's window and clicks
// `button` there.
void ClickCell(const Session &s, int column, int row, int button = 1) {
    const std::string window = ProgramWindow(s);
    const std::string geometry = Xdotool(s, {"getwindowgeometry", "--shell", window});
    auto value = [&](const std::string &name) {
        const size_t at = geometry.find(name + "=");
        return atoi(geometry.c_str() + at + name.size() + 1);
    };
    const int cw = value("WIDTH") / 80, ch = value("HEIGHT") / 25;
    Xdotool(s, {"mousemove", "--window", window, std::to_string(column * cw + cw / 2),
                std::to_string(row * ch + ch / 2)});
    Xdotool(s, {"click", std::to_string(button)});
}

// The value a file gives a variable ("" when it holds no line for it).
std::string ValueIn(const std::string &file, const std::string &name) {
    const std::string text = ReadFile(file);
    size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos && text.rfind(name + " ", 0) == 0) {
        at = 0;
    } else if (at == std::string::npos) {
        return "";
    } else {
        ++at;
    }
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at + name.size(), end - at - name.size());
    return line.substr(line.find_first_not_of(' '));
}

// Whether the screen line that holds `label` shows `text` after it, across
// any blanks.
bool RowShows(const std::string &screen, const std::string &label, const std::string &text) {
    const std::regex row(std::regex_replace(label, std::regex(R"([()/#.])"), R"(\$&)") + " +" +
                         std::regex_replace(text, std::regex(R"([()/#.])"), R"(\$&)") + "( |$)");
    return std::regex_search(screen, row);
}

// Waits until RowShows holds.
bool WaitForRow(const Session &s, const std::string &label, const std::string &text) {
    for (int i = 0; i < 750; ++i) {
        if (RowShows(s.Screen(), label, text)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void QuitSaving(Session &s, bool save) {
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys(save ? std::vector<std::string>{"Return"} : std::vector<std::string>{"Down", "Return"});
    ASSERT_EQ(s.Wait(), 0) << s.Report();
}

struct PageCase {
    MenuEntry entry;
    const char *title;
    std::vector<std::string> shown, hidden;
};

TEST(Pages, EveryPageOpensWithItsFamilysRowsAndClosesBackToTheMenu) {
    struct FamilyCase {
        const char *game;
        std::vector<PageCase> pages;
    };
    const std::vector<FamilyCase> families = {
        {"vorl",
         {{DISPLAY, "Display Configuration", {"Full screen", "A=Advanced"}, {}},
          {SOUND,
           "Sound configuration",
           {"Sound channels", "Pitch-shifted sounds"},
           {"Voice volume"}},
          {KEYBOARD, "Keyboard configuration", {"Move Forward", "T=Test"}, {"Jump"}},
          {MOUSE, "Mouse configuration", {"Fire/Attack", "T=Test"}, {}},
          {COMPAT, "Compatibility", {"(•) Vanilla savegame limit", "(•) Vanilla demo limit"}, {}},
          {MULTIPLAYER, "Player name:", {"Multiplayer Configuration", "tester", "#10", "No"}, {}}}},
        {"sarvane",
         {{DISPLAY, "Display Configuration", {"Full screen", "A=Advanced"}, {}},
          {SOUND, "Sound configuration", {"Pitch-shifted sounds"}, {"Voice volume"}},
          {KEYBOARD, "Keyboard configuration", {"Strafe Right"}, {"Jump"}},
          {MOUSE, "Mouse configuration", {"Strafe on", "T=Test"}, {}},
          {COMPAT, "Compatibility", {"Vanilla savegame limit"}, {}},
          {MULTIPLAYER, "Player name:", {"#10", "Chat macros"}, {}}}},
        {"tamsk",
         {{DISPLAY, "Display Configuration", {"Full screen", "A=Advanced"}, {}},
          {SOUND, "Sound configuration", {"Pitch-shifted sounds"}, {"Voice volume"}},
          {KEYBOARD, "Keyboard configuration", {"Jump"}, {}},
          {MOUSE, "Mouse configuration", {"Strafe on", "T=Test"}, {}},
          {COMPAT, "Compatibility", {"Vanilla demo limit"}, {}},
          {MULTIPLAYER, "Player name:", {"#10", "Chat macros"}, {}}}},
        {"orvene",
         {{DISPLAY, "Display Configuration", {"Full screen", "A=Advanced"}, {}},
          {SOUND,
           "Sound configuration",
           {"Voice volume", "Show text with voices"},
           {"Pitch-shifted sounds"}},
          {KEYBOARD, "Keyboard configuration", {"Jump"}, {}},
          {MOUSE, "Mouse configuration", {"Strafe on", "T=Test"}, {}},
          {COMPAT, "Compatibility", {"Vanilla savegame limit"}, {}},
          {MULTIPLAYER, "Player name:", {"Chat macros"}, {}}}},
    };
    for (const FamilyCase &family : families) {
        Session s;
        s.Start({"-game", family.game});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        Menu menu(s);
        for (const PageCase &page : family.pages) {
            menu.Open(page.entry, page.title);
            const std::string screen = s.Screen();
            for (const std::string &text : page.shown) {
                EXPECT_NE(screen.find(text), std::string::npos)
                    << family.game << " " << page.title << ": " << text << "\n"
                    << screen;
            }
            for (const std::string &text : page.hidden) {
                EXPECT_EQ(screen.find(text), std::string::npos)
                    << family.game << " " << page.title << ": " << text << "\n"
                    << screen;
            }
            s.Keys({"Escape"});
            ASSERT_TRUE(s.WaitFor("ESC=Close", false)) << s.Report();
            EXPECT_NE(s.Screen().find("Main Menu"), std::string::npos);
            EXPECT_NE(s.Screen().find("ESC=Quit"), std::string::npos);
        }
        QuitSaving(s, false);
    }
}

TEST(Pages, YesWritesTheChangesAndNoLeavesTheFilesAsTheyWere) {
    for (bool save : {true, false}) {
        Session s;
        WriteFile(s.work() / "quillane-vorl.cfg", "vanilla_savegame_limit 2\n");
        const std::string extra_before = ReadFile(s.work() / "quillane-vorl.cfg");
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        Menu menu(s);
        // A check box: 2 shows ticked and a toggle stores 0.
        menu.Open(COMPAT, "Compatibility");
        EXPECT_NE(s.Screen().find("(•) Vanilla savegame limit"), std::string::npos);
        s.Keys({"space", "Escape"});
        // A key: Enter, then the key.
        menu.Open(KEYBOARD, "Keyboard configuration");
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
        s.Keys({"w"});
        ASSERT_TRUE(s.WaitFor("Press the new key...", false)) << s.Report();
        EXPECT_EQ(Find(s.Screen(), "Move Forward   W").first,
                  Find(s.Screen(), "Move Forward").first);
        s.Keys({"Escape"});
        // A spin control and a text box.
        menu.Open(MOUSE, "Mouse configuration");
        s.Keys({"Down", "Down", "Down", "Down", "Right", "Right", "Escape"});
        menu.Open(MULTIPLAYER, "Player name:");
        s.Keys({"Return", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                "BackSpace", "x", "y", "Return", "Escape"});
        // A drop-down.
        menu.Open(SOUND, "Sound configuration");
        s.Keys({"Return", "Up", "Up", "Return", "Escape"});
        ASSERT_TRUE(s.WaitFor("Sound configuration", false)) << s.Report();
        QuitSaving(s, save);
        if (!save) {
            EXPECT_FALSE(Exists(s.work() / "default.cfg"));
            EXPECT_EQ(ReadFile(s.work() / "quillane-vorl.cfg"), extra_before);
            continue;
        }
        const std::string main = s.work() / "default.cfg";
        const std::string extra = s.work() / "quillane-vorl.cfg";
        EXPECT_EQ(ValueIn(extra, "vanilla_savegame_limit"), "0");
        EXPECT_EQ(ValueIn(main, "key_up"), "17"); // the scan code of W
        EXPECT_EQ(ValueIn(main, "mouse_sensitivity"), "7");
        EXPECT_EQ(ValueIn(extra, "player_name"), "\"xy\"");
        EXPECT_EQ(ValueIn(main, "snd_sfxdevice"), "0");
    }
}

// Binding Move Forward by pressing the X key code `key` on `layout`, keys
// stored by position ("vanilla_keyboard_mapping" 1, the default) or by the
// character they type (0): the text the row then shows and the scan code
// saved, or the refusal; the row shows the same after a restart.
struct LayoutCase {
    const char *layout;
    bool native;
    const char *key;   // an xdotool key: a key code or a key name
    const char *shown; // null: the key is refused
    const char *saved; // "key_up" in the main file
};

std::ostream &operator<<(std::ostream &out, const LayoutCase &c) {
    return out << c.layout << (c.native ? " native " : " by position ") << c.key;
}

class KeyLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KeyLayouts, BindByPositionOrCharacterOrRefuseAndSurviveARestart) {
    const LayoutCase &c = GetParam();
    Session s;
    if (c.native) {
        WriteFile(s.work() / "quillane-vorl.cfg", "vanilla_keyboard_mapping 0\n");
    }
    test_support::TempDir scratch;
    ASSERT_EQ(test_support::RunProgram("/usr/bin/setxkbmap", {"-display", s.display(), c.layout},
                                       scratch.path())
                  .status,
              0);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(KEYBOARD, "Keyboard configuration");
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
    s.Keys({c.key});
    if (c.shown == nullptr) {
        // A key code xdotool lends a key symbol for the moment is a key no
        // keyboard has: SDL 1.2 reports it, and it must be refused like any
        // other; sdl12-compat does not, and the capture then goes on waiting.
        const bool may_go_unseen = std::string(c.key) == "onehalf" && e2e::OnSdl12Compat();
        if (may_go_unseen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            ASSERT_TRUE(s.WaitFor("That key cannot be bound.")) << s.Report();
        }
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Press the new key...", false)) << s.Report();
        ASSERT_TRUE(s.WaitFor("That key cannot be bound.", false)) << s.Report();
        EXPECT_NE(s.Screen().find("Move Forward   UP"), std::string::npos) << s.Screen();
        return;
    }
    const std::string expected = std::string("Move Forward   ") + c.shown + " ";
    ASSERT_TRUE(s.WaitFor(expected)) << s.Report();
    s.Keys({"Escape"});
    QuitSaving(s, true);
    EXPECT_EQ(ValueIn(s.work() / "default.cfg", "key_up"), c.saved);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu again(s);
    again.Open(KEYBOARD, "Keyboard configuration");
    EXPECT_NE(s.Screen().find(expected), std::string::npos) << s.Screen();
}

INSTANTIATE_TEST_SUITE_P(
    LayoutByMapping, KeyLayouts,
    ::testing::Values(
        // By position: the key at the US "]" place is stored as that key and
        // shows what the layout prints on it.
        LayoutCase{"de", false, "35", "+", "27"},     // plus
        LayoutCase{"de", false, "20", "ß", "12"},     // sharp s, at the US "-" place
        LayoutCase{"de", false, "61", "MINUS", "53"}, // minus, at the US "/" place
        LayoutCase{"de", false, "29", "Z", "21"},     // Z, at the US "Y" place
        LayoutCase{"de", false, "47", "Ö", "39"},     // o with diaeresis
        LayoutCase{"fr", false, "51", "*", "43"},     // asterisk, at the US backslash place
        LayoutCase{"fr", false, "20", ")", "12"},     // right parenthesis
        LayoutCase{"dk", false, "49", "½", "41"},     // one-half, whose symbol looks like F3
        LayoutCase{"es", false, "49", "º", "41"},     // masculine ordinal, like Caps Lock
        LayoutCase{"dk", false, "38", "A", "30"},     // a plain letter is itself
        LayoutCase{"us", false, "35", "]", "27"},     // the US layout as it always was
        LayoutCase{"us", false, "20", "MINUS", "12"},
        // Native mapping: the character's code where some scan code has it.
        LayoutCase{"de", true, "35", "+", "78"}, LayoutCase{"de", true, "29", "Z", "44"},
        LayoutCase{"de", true, "20", "MINUS", "12"}, // sharp s has none: by position
        LayoutCase{"us", true, "35", "]", "27"},
        // Refused either way: keys raw-key input gives no code, keys without
        // a place.
        LayoutCase{"de", false, "129", nullptr, nullptr}, // keypad comma
        LayoutCase{"de", false, "91", nullptr, nullptr},  // keypad decimal key
        LayoutCase{"de", true, "91", nullptr, nullptr},
        LayoutCase{"dk", false, "77", nullptr, nullptr},      // Num Lock, which would be Pause
        LayoutCase{"de", false, "94", nullptr, nullptr},      // the key beside left Shift
        LayoutCase{"us", false, "onehalf", nullptr, nullptr}, // a spare key code
        LayoutCase{"us", true, "onehalf", nullptr, nullptr}));

TEST(KeyCapture, ConflictsShiftEscapeDeleteAndTheExtraWindows) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(KEYBOARD, "Keyboard configuration");
    // Fire takes Space from Use.
    s.Keys({"Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
    s.Keys({"space"});
    ASSERT_TRUE(WaitForRow(s, "Fire/Attack", "SPACE")) << s.Report();
    EXPECT_TRUE(RowShows(s.Screen(), "Use", "(none)")) << s.Screen();
    // With Shift held both keep the key.
    s.Keys({"Right", "shift+Return"});
    ASSERT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
    s.Keys({"space"});
    ASSERT_TRUE(s.WaitFor("Press the new key...", false)) << s.Report();
    EXPECT_EQ(s.Screen().find("(none)"), std::string::npos) << s.Screen();
    // Escape keeps the key; Delete removes it.
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Press the new key...", false)) << s.Report();
    EXPECT_EQ(s.Screen().find("(none)"), std::string::npos) << s.Screen();
    s.Keys({"Delete"});
    ASSERT_TRUE(s.WaitFor("(none)")) << s.Report();
    // Vorl's extra window: the weapons alone, no scroll pane.
    s.Keys({"Down", "Left", "Return"});
    ASSERT_TRUE(s.WaitFor("Extra keyboard controls")) << s.Report();
    std::string screen = s.Screen();
    EXPECT_NE(screen.find(" - Weapons - "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Next weapon"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Look up"), std::string::npos) << screen;
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Extra keyboard controls", false)) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("ESC=Close", false)) << s.Report();
    QuitSaving(s, true);
    EXPECT_EQ(ValueIn(s.work() / "default.cfg", "key_fire"), "57");
    EXPECT_EQ(ValueIn(s.work() / "default.cfg", "key_use"), "0");

    // Tamsk's scrolls: its first rows are shown, the artifacts further down not yet.
    Session t;
    t.Start({"-game", "tamsk"});
    ASSERT_TRUE(t.WaitFor("Main Menu")) << t.Report();
    Menu tmenu(t);
    tmenu.Open(KEYBOARD, "Keyboard configuration");
    t.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(t.WaitFor("Extra keyboard controls")) << t.Report();
    screen = t.Screen();
    EXPECT_NE(screen.find(" - View - "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Fly up"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Icon of the Defender"), std::string::npos) << screen;
}

TEST(KeyCapture, AnotherClientsGrabNeverFreezesTheProgram) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(KEYBOARD, "Keyboard configuration");

    Display *display = XOpenDisplay(s.display().c_str());
    ASSERT_NE(display, nullptr);
    Window grabber =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, grabber);
    XSync(display, False);
    ASSERT_EQ(XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(display, False);

    // The keyboard belongs to the other client: a click starts the capture.
    const auto [row, column] = Find(s.Screen(), "Move Backward");
    ClickCell(s, column + 16, row);
    EXPECT_TRUE(s.WaitFor("Press the new key...")) << s.Report();
    EXPECT_TRUE(s.Running());

    XUngrabKeyboard(display, CurrentTime);
    XCloseDisplay(display);
    s.Keys({"s"});
    ASSERT_TRUE(s.WaitFor("Move Backward  S ")) << s.Report();
    // Typed input works again afterwards.
    s.Keys({"Escape"});
    menu.Open(MULTIPLAYER, "Player name:");
    s.Keys({"Return", "shift+a", "Return"});
    EXPECT_TRUE(s.WaitFor("testerA")) << s.Report();
}

TEST(MouseCapture, EveryButtonTheServerSendsAndTheBoxsOwnClose) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(MOUSE, "Mouse configuration");
    // To the "Fire/Attack" input: four check boxes and three spin controls.
    s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down"});
    // The window keeps its place whatever name a capture gives.
    const auto label_at = Find(s.Screen(), "Fire/Attack");
    struct Case {
        int button;
        const char *shown;
    };
    // The X server's back and forward buttons (8 and 9) are SDL 1.2's
    // buttons 8 and 9 in the classic library and its X1 and X2 buttons (6
    // and 7) in sdl12-compat; the game, on the same library, numbers them
    // alike.
    const bool compat = e2e::OnSdl12Compat();
    for (const Case c : {Case{3, "RIGHT"}, Case{2, "MID"}, Case{4, "BUTTON #4"},
                         Case{5, "BUTTON #5"}, Case{8, compat ? "BUTTON #6" : "BUTTON #8"},
                         Case{9, compat ? "BUTTON #7" : "BUTTON #9"}, Case{1, "LEFT"}}) {
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Press the new mouse button...")) << s.Report();
        // Over the window, where the server sends its clicks.
        Xdotool(s, {"mousemove", "--window", ProgramWindow(s), "4", "4"});
        Xdotool(s, {"click", std::to_string(c.button)});
        ASSERT_TRUE(s.WaitFor("Press the new mouse button...", false)) << c.button;
        EXPECT_TRUE(WaitForRow(s, "Fire/Attack", c.shown)) << c.button << "\n" << s.Screen();
        EXPECT_EQ(Find(s.Screen(), "Fire/Attack"), label_at) << c.button << "\n" << s.Screen();
    }
    // Middle on Fire takes it from Move forward.
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Press the new mouse button...")) << s.Report();
    Xdotool(s, {"mousemove", "--window", ProgramWindow(s), "4", "4"});
    Xdotool(s, {"click", "2"});
    ASSERT_TRUE(WaitForRow(s, "Move forward", "(none)")) << s.Report();
    // A click on the box's own "Close" is the left button.
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Press the new mouse button...")) << s.Report();
    const auto [row, column] = Find(s.Screen(), "ESC=Close");
    ClickCell(s, column + 4, row);
    ASSERT_TRUE(WaitForRow(s, "Fire/Attack", "LEFT")) << s.Report();
    // Delete: no button.
    s.Keys({"Delete"});
    ASSERT_TRUE(WaitForRow(s, "Fire/Attack", "(none)")) << s.Report();
    s.Keys({"Escape"});
    QuitSaving(s, true);
    EXPECT_EQ(ValueIn(s.work() / "default.cfg", "mouseb_fire"), "-1");
    EXPECT_EQ(ValueIn(s.work() / "default.cfg", "mouseb_forward"), "-1");
}

TEST(DisplayPage, FullScreenModesFollowTheScreenAndTheWindowedListsTheCorrection) {
    // sdl12-compat offers a fixed list of common modes, each scaled to the
    // screen, instead of the modes the X screen has.
    if (e2e::OnSdl12Compat()) {
        GTEST_SKIP() << "sdl12-compat lists common modes, not the screen's";
    }
    struct Case {
        const char *screen;
        std::vector<std::string> config;
        const char *offered; // null: no mode is offered
    };
    const Case cases[] = {
        {"640x400x24", {}, "640x400"},     {"800x400x24", {}, nullptr},
        {"320x240x24", {}, nullptr},       {"320x240x24", {"aspect_ratio_correct 0"}, "320x240"},
        {"1280x1024x24", {}, "1280x1024"},
    };
    for (const Case &c : cases) {
        Session s("quillane-setup", true, c.screen);
        std::string extra;
        for (const std::string &line : c.config) {
            extra += line + "\n";
        }
        WriteFile(s.work() / "quillane-vorl.cfg", extra);
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        Menu menu(s);
        menu.Open(DISPLAY, "Display Configuration");
        const std::string screen = s.Screen();
        EXPECT_NE(screen.find("Screen mode"), std::string::npos) << screen;
        static const std::regex mode_button(R"(\((•| )\) [0-9]+x[0-9]+)");
        std::smatch found;
        const bool any = std::regex_search(screen, found, mode_button);
        if (c.offered == nullptr) {
            EXPECT_FALSE(any) << c.screen << "\n" << screen;
            continue;
        }
        EXPECT_TRUE(any) << c.screen << "\n" << screen;
        // The only mode the screen has, not chosen: it is not the stored
        // 320x200.
        EXPECT_NE(screen.find(std::string("( ) ") + c.offered), std::string::npos)
            << c.screen << "\n"
            << screen;
    }

    // Windowed: the corrected list, and the nearest to 320x200 is 320x240.
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(DISPLAY, "Display Configuration");
    s.Keys({"space"});
    ASSERT_TRUE(s.WaitFor("Window size")) << s.Report();
    std::string screen = s.Screen();
    for (const char *size : {"256x200", "512x400", "1600x1200"}) {
        EXPECT_NE(screen.find(size), std::string::npos) << size;
    }
    EXPECT_NE(screen.find("(•) 320x240"), std::string::npos) << screen;
    // Without the correction: the plain list, which lacks the stored
    // 320x240, so none is chosen and the size stays.
    s.Keys({"a"});
    ASSERT_TRUE(s.WaitFor("Advanced display options")) << s.Report();
    EXPECT_EQ(s.Screen().find("Graphical startup"), std::string::npos);
    s.Keys({"space", "Escape"});
    ASSERT_TRUE(s.WaitFor("( ) 320x200")) << s.Report();
    screen = s.Screen();
    EXPECT_NE(screen.find("1600x1000"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("256x200"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("(•) "), std::string::npos) << screen;
    s.Keys({"Escape"});
    QuitSaving(s, true);
    EXPECT_EQ(ValueIn(s.work() / "quillane-vorl.cfg", "screen_width"), "320");
    EXPECT_EQ(ValueIn(s.work() / "quillane-vorl.cfg", "screen_height"), "240");
    EXPECT_EQ(ValueIn(s.work() / "quillane-vorl.cfg", "fullscreen"), "0");
    EXPECT_EQ(ValueIn(s.work() / "quillane-vorl.cfg", "aspect_ratio_correct"), "0");
}

TEST(DisplayPage, LookingIsNotChoosing) {
    struct Case {
        const char *what;
        const char *config; // the extra file; null: none
        const char *width, *height, *bpp;
    };
    const Case cases[] = {
        {"a window no list offers",
         "fullscreen 0\nscreen_width 800\nscreen_height 500\nscreen_bpp 16\n", "800", "500", "16"},
        {"full screen at a size the screen lacks, no file", nullptr, "320", "200", "0"},
    };
    for (const Case &c : cases) {
        Session s;
        if (c.config != nullptr) {
            WriteFile(s.work() / "quillane-vorl.cfg", c.config);
        }
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        Menu menu(s);
        menu.Open(DISPLAY, "Display Configuration");
        const std::string screen = s.Screen();
        static const std::regex chosen_mode(R"(\(•\) [0-9]+x[0-9]+)");
        EXPECT_FALSE(std::regex_search(screen, chosen_mode)) << c.what << "\n" << screen;
        s.Keys({"Escape"});
        QuitSaving(s, true);
        const std::string extra = s.work() / "quillane-vorl.cfg";
        EXPECT_EQ(ValueIn(extra, "screen_width"), c.width) << c.what;
        EXPECT_EQ(ValueIn(extra, "screen_height"), c.height) << c.what;
        EXPECT_EQ(ValueIn(extra, "screen_bpp"), c.bpp) << c.what;
    }
}

TEST(SoundPage, OpeningOrEachChangeStoresWhatItChangesAndNothingElse) {
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        // A drop-down change stores both devices as the kinds shown: 2 is
        // shown as "Disabled" and as "OPL (Adlib/SB)".
        const char *sfx, *music, *dmxoption, *channels;
    };
    const Case cases[] = {
        // Opening and closing leaves the devices byte for byte, also those
        // outside the tables.
        {"opening and closing", {}, "2", "2", "\"-opl3 -reverse\"", "8"},
        {"a sound-effects change",
         {"Return", "Down", "Return"},
         "3",
         "3",
         "\"-opl3 -reverse\"",
         "8"},
        // To the OPL type: two spin controls, a check box, the music
        // drop-down and its volume on the way.
        {"the OPL type, its word only",
         {"Down", "Down", "Down", "Down", "Down", "Down", "Return", "Up", "Return"},
         "0",
         "3",
         "\"-reverse\"",
         "8"},
        {"Enter then Down on a spin control",
         {"Down", "Return", "Down"},
         "2",
         "2",
         "\"-opl3 -reverse\"",
         "8"},
    };
    for (const Case &c : cases) {
        Session s;
        WriteFile(s.work() / "default.cfg", "snd_sfxdevice 2\nsnd_musicdevice 2\n");
        WriteFile(s.work() / "quillane-vorl.cfg", "snd_dmxoption \"-opl3 -reverse\"\n");
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        Menu menu(s);
        menu.Open(SOUND, "Sound configuration");
        const std::string screen = s.Screen();
        EXPECT_NE(screen.find("Sound effects      Disabled"), std::string::npos) << screen;
        EXPECT_NE(screen.find("OPL (Adlib/SB)"), std::string::npos) << screen;
        EXPECT_NE(screen.find("OPL type           OPL3"), std::string::npos) << screen;
        std::vector<std::string> keys = c.keys;
        keys.push_back("Escape");
        s.Keys(keys);
        ASSERT_TRUE(s.WaitFor("Sound configuration", false)) << s.Report();
        QuitSaving(s, true);
        EXPECT_EQ(ValueIn(s.work() / "default.cfg", "snd_sfxdevice"), c.sfx) << c.what;
        EXPECT_EQ(ValueIn(s.work() / "default.cfg", "snd_musicdevice"), c.music) << c.what;
        EXPECT_EQ(ValueIn(s.work() / "default.cfg", "snd_channels"), c.channels) << c.what;
        EXPECT_EQ(ValueIn(s.work() / "quillane-vorl.cfg", "snd_dmxoption"), c.dmxoption) << c.what;
    }
}

TEST(Help, F1HandsTheBrowserAnAddressThatExists) {
    Session s;
    // The build tree's layout: the pages beside the program.
    fs::create_directories(s.bin() / "share/quillane-setup");
    fs::create_directory_symlink(fs::path(QUILLANE_BINARY).parent_path() /
                                     "share/quillane-setup/help",
                                 s.bin() / "share/quillane-setup/help");
    WriteFile(s.bin() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$RECORD/opened\"\n");
    chmod((s.bin() / "xdg-open").c_str(), 0755);
    s.SetEnv("PATH=" + s.bin().path() + ":/usr/bin:/bin");
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    s.Keys({"F1"});
    menu.Open(KEYBOARD, "Keyboard configuration");
    s.Keys({"F1"});
    for (int i = 0;
         i < 250 && ReadFile(s.record() / "opened").find("keyboard") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string opened = ReadFile(s.record() / "opened");
    size_t start = 0;
    int pages = 0;
    for (size_t end; (end = opened.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string address = opened.substr(start, end - start);
        ASSERT_EQ(address.rfind("file://", 0), 0u) << address;
        EXPECT_TRUE(Exists(address.substr(7))) << address;
        ++pages;
    }
    EXPECT_EQ(pages, 2) << opened;
    EXPECT_NE(opened.find("/setup.html\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("/setup-keyboard.html\n"), std::string::npos) << opened;
}

TEST(TestAction, RunsTheGameWithTemporaryCopiesAndReturnsToThePage) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    Menu menu(s);
    menu.Open(MOUSE, "Mouse configuration");
    s.Keys({"t"});
    for (int i = 0; i < 250 && !Exists(s.record() / "rsp"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(s.WaitFor("Starting Vorl", false)) << s.Report();
    EXPECT_NE(ReadFile(s.record() / "rsp").find("-testcontrols\n"), std::string::npos);
    EXPECT_NE(s.Screen().find("Mouse configuration"), std::string::npos);
    EXPECT_FALSE(Exists(s.temp() / "tmp.cfg"));
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
}

} // namespace
