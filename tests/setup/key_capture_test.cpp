// The key input and the keyboard page's rules: what a capture stores, when
// it clears other actions' keys, and that it always gives typed input back.
#include "setup/key_capture.h"

#include <gtest/gtest.h>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/sdl/gd_sdl.h"
#include "setup/keyboard.h"
#include "setup/page_support.h"

using pagetest::Isolated;
using pagetest::Press;
using pagetest::PressRaw;

namespace {

// X key codes of an evdev server are the PC scan code plus 8.
constexpr int X(int scancode) {
    return scancode + 8;
}

// A press as the SDL back end reports it: the position only where the key
// codes are evdev ones.
GD_KeyRecord Reported(int sym, int hardware_code, int evdev) {
    GD_KeyRecord key{};
    key.symbol = sym;
    key.scancode = evdev && hardware_code > 8 ? hardware_code - 8 : 0;
    key.translated = static_cast<uint8_t>(GD_RawKeyIsTranslated(sym));
    key.pressed = 1;
    return key;
}

// Keys stored by their position ("vanilla_keyboard_mapping" 1) or by the
// character they type (0, the native mapping).
constexpr int POSITION = 1;
constexpr int NATIVE = 0;

TEST(KeyCaptureCode, ByPositionInTheTypingBlockByCharacterElsewhereOrRefused) {
    struct Case {
        const char *what;
        int sym, hardware_code, code, evdev, by_position, expected;
    };
    const Case cases[] = {
        {"a letter", 'f', X(33), 'f', 1, POSITION, 'f'},
        {"a special key of the fixed table", SDLK_F3, X(61), KEY_F3, 1, POSITION, KEY_F3},
        {"keypad keys as navigation", SDLK_KP8, X(72), KEY_UP, 1, POSITION, KEY_UP},
        {"keypad plus keeps its code", SDLK_KP_PLUS, X(78), '+', 1, POSITION, '+'},
        {"de plus, at the US ] place", '+', X(27), '+', 1, POSITION, ']'},
        {"de sharp s, at the US - place", 223, X(12), 223, 1, POSITION, '-'},
        {"de minus, at the US / place", '-', X(53), '-', 1, POSITION, '/'},
        {"de z, at the US y place", 'z', X(21), 'z', 1, POSITION, 'y'},
        {"fr asterisk, at the US backslash place", '*', X(43), '*', 1, POSITION, '\\'},
        {"fr right parenthesis, at the US - place", ')', X(12), ')', 1, POSITION, '-'},
        {"a dead key, which raw-key input gives no code", 0, X(41), 0, 1, POSITION, '`'},
        {"the key beside left Shift has no key code", '<', X(86), '<', 1, POSITION, 0},
        {"a spare key code without a position", 189, 255, 189, 1, POSITION, 0},
        {"Num Lock, untranslated outside the block", SDLK_NUMLOCK, X(69), SDLK_NUMLOCK, 1, POSITION,
         0},
        {"keypad decimal key, which raw-key input gives no code", SDLK_KP_PERIOD, X(83), 0, 1,
         POSITION, 0},
        {"keypad comma", SDLK_KP_PERIOD, X(121), 0, 1, POSITION, 0},
        {"Menu, with no fixed translation", SDLK_MENU, X(127), SDLK_MENU, 1, POSITION, 0},
        {"native: de plus keeps the character's code", '+', X(27), '+', 1, NATIVE, '+'},
        {"native: de z is z", 'z', X(21), 'z', 1, NATIVE, 'z'},
        {"native: a non-US key whose symbol looks like F3 (dk one-half)", 189, X(41), 189, 1,
         NATIVE, '`'},
        {"native: a non-US key whose symbol looks like Caps Lock (es)", 186, X(41), 186, 1, NATIVE,
         '`'},
        {"native: a letter without a scan code (de sharp s) by position", 223, X(12), 223, 1,
         NATIVE, '-'},
        {"native: an ASCII symbol no scan code stands for (fr !)", '!', X(53), '!', 1, NATIVE, '/'},
        {"native: the key beside left Shift", 60, X(86), '<', 1, NATIVE, 0},
        {"no evdev key codes: the character's code", '+', 27, '+', 0, POSITION, '+'},
        {"no evdev key codes: no position to fall back on", 189, X(41), 189, 0, POSITION, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            SU_CapturedKeyCode(Reported(c.sym, c.hardware_code, c.evdev), c.code, c.by_position),
            c.expected)
            << c.what;
    }
}

TEST(KeyCaptureCode, ByPositionTwoKeysOfTheTypingBlockNeverShareACode) {
    // Whatever character a layout puts on them; and on a US keyboard each
    // key keeps the code of its character.
    int place_of[256] = {};
    for (int scancode = 2; scancode <= 57; ++scancode) {
        const int code = SU_CapturedKeyCode(Reported(223, X(scancode), 1), 223, POSITION);
        if (code == 0) {
            continue;
        }
        EXPECT_EQ(place_of[code], 0) << scancode << " and " << place_of[code];
        place_of[code] = scancode;
        const int us = scancode_key_table[scancode];
        if (us > 0 && us < 128 && !GD_RawKeyIsTranslated(us)) {
            EXPECT_EQ(SU_CapturedKeyCode(Reported(us, X(scancode), 1), us, POSITION), us)
                << scancode;
        }
    }
}

TEST(KeyCaptureCode, EveryCodeItStoresReadsBackAsItself) {
    // What a capture stores must come back from the files: some scan code
    // stands for it.
    for (int by_position : {POSITION, NATIVE}) {
        for (int hw = 0; hw < 256; ++hw) {
            for (int sym : {0, int{'+'}, 160, 189, 223, 300, 313}) {
                const int code = SU_CapturedKeyCode(Reported(sym, hw, 1), sym, by_position);
                if (code == 0) {
                    continue;
                }
                bool found = false;
                for (int s = 1; s < 128; ++s) {
                    found = found || scancode_key_table[s] == code;
                }
                EXPECT_TRUE(found) << "sym " << sym << " hw " << hw << " code " << code;
            }
        }
    }
}

// In a terminal: characters as on a US keyboard, the keypad's own refused,
// special keys kept.
TEST(KeyCaptureCode, InATerminalByTheCharacterAsOnAUsKeyboard) {
    struct Case {
        int code;
        int stored;
    };
    const Case cases[] = {
        {'a', 'a'},
        {'5', '5'},
        {'-', '-'},
        {'/', '/'},
        {';', ';'},
        {'`', '`'},
        {' ', ' '},
        {KEY_TAB, KEY_TAB},
        {KEY_ENTER, KEY_ENTER},
        {KEY_BKSP, KEY_BKSP},
        {'*', 0}, // only the keypad's
        {'+', 0}, // only the keypad's
        {'!', 0}, // no key of its own
        {'A', 0}, // raw-key input gives letters in lower case
        {KEY_UP, KEY_UP},
        {KEY_F1, KEY_F1},
        {KEY_F12, KEY_F12},
        {KEY_HOME, KEY_HOME},
        {KEY_DEL, KEY_DEL},
        {KEY_PAUSE, KEY_PAUSE},
        {0xE9 + 384, 0}, // a typed character beyond ASCII
        {0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SU_TerminalKeyCode(c.code), c.stored) << c.code;
    }
    // Whatever it stores reads back from the files as itself.
    for (int code = 0; code < 1024; ++code) {
        const int stored = SU_TerminalKeyCode(code);
        if (stored == 0) {
            continue;
        }
        bool found = false;
        for (int s = 1; s < 128; ++s) {
            found = found || scancode_key_table[s] == stored;
        }
        EXPECT_TRUE(found) << code;
    }
}

// A layout as the player's keyboard prints it: de on the keys the tests use.
unsigned GermanLayout(int scancode) {
    switch (scancode) {
    case 12:
        return 0xDF; // sharp s
    case 21:
        return 'Z';
    case 27:
        return '+';
    case 39:
        return 0xF6; // o with diaeresis
    case 40:
        return 0xE4; // a with diaeresis
    case 53:
        return '-';
    default:
        return 0; // dead keys, say
    }
}

TEST(KeyCaptureText, TheLayoutsCharacterAtTheKeysPlaceOrTheUsName) {
    struct Case {
        int code;
        unsigned (*layout)(int);
        const char *shown;
    };
    const Case cases[] = {
        {0, GermanLayout, "(none)"},
        {']', GermanLayout, "+"},
        {'-', GermanLayout, "ß"},
        {'/', GermanLayout, "MINUS"},
        {'y', GermanLayout, "Z"},
        {';', GermanLayout, "Ö"},
        {'\'', GermanLayout, "Ä"},
        {'=', GermanLayout, "EQUALS"}, // the layout prints nothing
                                       // there
        {KEY_UP, GermanLayout, "UP"},
        {'+', GermanLayout, "+"}, // keypad plus: not in the typing
                                  // block
        {']', nullptr, "]"},
        {'-', nullptr, "MINUS"},
    };
    for (const Case &c : cases) {
        char text[20];
        SU_KeyFieldText(c.code, c.layout, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.code;
    }
}

TEST(KeyCapture, DrawsTheKeyPaddedOrNone) {
    Isolated(vorl, [] {
        int key = KEY_PRTSC;
        Window *w = GD_OpenWindow(nullptr);
        KeyCapture *input = SU_MakeKeyCapture(&key);
        GD_Append(w, input);
        pagetest::Screen();
        EXPECT_EQ(gdtest::Text(input->x, input->y, 8), "PRTSC   ");
        GD_Measure(input);
        EXPECT_EQ(input->w, 8);
        key = 0;
        pagetest::Screen();
        EXPECT_EQ(gdtest::Text(input->x, input->y, 8), "(none)  ");
        key = 'f';
        pagetest::Screen();
        EXPECT_EQ(gdtest::Text(input->x, input->y, 8), "F       ");
    });
}

// One key row of the page on `variable` in a window of its own, focused.
KeyCapture *KeyRow(int *variable) {
    Window *w = GD_OpenWindow(nullptr);
    KeyCapture *input = SU_MakeKeyCapture(variable);
    GD_AppendAll(w, GD_MakeLabel("row"), input);
    GD_Connect(input, "set", SU_ClearDuplicateKeys, variable);
    GD_FocusWidget(w, input);
    return input;
}

TEST(KeyCapture, EnterCapturesTheNextKeyAndClearsItElsewhereInTheGroup) {
    Isolated(vorl, [] {
        key_fire = KEY_CTRL;
        key_use = 'f';
        KeyRow(&key_fire);
        const int windows = GD_WindowCount();
        Press(SDLK_RETURN);
        ASSERT_EQ(GD_WindowCount(), windows + 1);
        EXPECT_NE(pagetest::Screen().find("Press the new key..."), std::string::npos);
        // Raw-key input while waiting: Shift+F arrives as the code of "f".
        Press(SDLK_f, 'F');
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(key_fire, 'f');
        EXPECT_EQ(key_use, 0);
    });
}

// In a terminal the box says what a capture there cannot take, and keys go
// by the character they type.
TEST(KeyCapture, InATerminalByCharacterWithTheBoxSayingSo) {
    Isolated(vorl, [] {
        pagetest::StartTerminalBackEnd();
        key_fire = KEY_CTRL;
        KeyRow(&key_fire);
        const int windows = GD_WindowCount();
        Press(SDLK_RETURN);
        ASSERT_EQ(GD_WindowCount(), windows + 1);
        std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Press the new key..."), std::string::npos);
        EXPECT_NE(screen.find("Modifier keys and key positions need"), std::string::npos);
        // The keypad's own character is refused, the box staying and still
        // saying so.
        Press(SDLK_KP_MULTIPLY);
        EXPECT_EQ(GD_WindowCount(), windows + 1);
        screen = pagetest::Screen();
        EXPECT_NE(screen.find("That key cannot be bound."), std::string::npos);
        EXPECT_NE(screen.find("the graphical setup tool."), std::string::npos);
        Press(SDLK_f, 'F');
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(key_fire, 'f');
    });
}

TEST(KeyCapture, ShiftKeepsBothAndEscapeKeepsTheOldKey) {
    Isolated(vorl, [] {
        key_fire = KEY_CTRL;
        key_use = 'f';
        KeyRow(&key_fire);
        gdtest::PushKey(SDLK_LSHIFT, 0, false);
        GD_RouteInput();
        Press(SDLK_RETURN);
        gdtest::PushKeyUp(SDLK_LSHIFT);
        GD_RouteInput();
        Press(SDLK_f);
        EXPECT_EQ(key_fire, 'f');
        EXPECT_EQ(key_use, 'f');

        Press(SDLK_RETURN);
        const int windows = GD_WindowCount();
        Press(SDLK_ESCAPE);
        EXPECT_EQ(GD_WindowCount(), windows - 1);
        EXPECT_EQ(key_fire, 'f');
        // Typed input again: Shift+A gives "A".
        gdtest::PushKey(SDLK_a, 'A');
        EXPECT_EQ(GD_NextInput(), 'A');
    });
}

TEST(KeyCapture, DeleteStoresNoKeyAndRaisesNothing) {
    Isolated(vorl, [] {
        key_fire = 'x';
        key_use = 0;
        KeyCapture *input = KeyRow(&key_fire);
        int raised = 0;
        GD_Connect(
            input, "set", [](Widget *, void *n) { ++*static_cast<int *>(n); }, &raised);
        for (int sym : {SDLK_DELETE, SDLK_BACKSPACE}) {
            key_fire = 'x';
            const int windows = GD_WindowCount();
            Press(sym);
            EXPECT_EQ(key_fire, 0);
            EXPECT_EQ(GD_WindowCount(), windows);
        }
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(key_use, 0); // 0 equal to 0 cleared nothing else either
    });
}

TEST(KeyCapture, AClickStartsACaptureAndAClickOnCloseEndsIt) {
    Isolated(vorl, [] {
        key_fire = KEY_CTRL;
        KeyCapture *input = KeyRow(&key_fire);
        pagetest::Screen();
        const int windows = GD_WindowCount();
        gdtest::ClickCell(input->x, input->y);
        ASSERT_EQ(GD_WindowCount(), windows + 1);
        Window *box = GD_TopWindow();
        pagetest::Screen();
        WindowAction *close = box->action_slots[1];
        ASSERT_NE(close, nullptr);
        gdtest::ClickCell(close->x + 1, close->y);
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(key_fire, KEY_CTRL);
        gdtest::PushKey(SDLK_a, 'A');
        EXPECT_EQ(GD_NextInput(), 'A');
    });
}

TEST(KeyCapture, AKeyWithoutAPlaceIsRefusedAndTheCaptureGoesOn) {
    Isolated(vorl, [] {
        key_pause = KEY_PAUSE;
        key_fire = KEY_CTRL;
        KeyRow(&key_fire);
        Press(SDLK_RETURN);
        const int windows = GD_WindowCount();
        // The keypad's decimal key, which raw-key input gives no code.
        PressRaw(SDLK_KP_PERIOD, X(83));
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_NE(pagetest::Screen().find("That key cannot be bound."), std::string::npos);
        // Num Lock has no fixed translation; by position it would be Pause.
        PressRaw(SDLK_NUMLOCK, X(69));
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(key_fire, KEY_CTRL);
        EXPECT_EQ(key_pause, KEY_PAUSE);
        const std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("That key cannot be bound."), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Press the new key..."), std::string::npos) << screen;
        PressRaw(SDLK_g, X(34));
        EXPECT_EQ(GD_WindowCount(), windows - 1);
        EXPECT_EQ(key_fire, 'g');
    });
}

TEST(KeyConflicts, ClearOnlyInsideTheGroupOfTheKeyJustSet) {
    struct Case {
        const char *what;
        int *set;
        int *other;
        bool cleared;
    };
    const Case cases[] = {
        {"game controls", &key_fire, &key_use, true},
        {"game controls and inventory", &key_invleft, &key_weapon3, true},
        {"menu navigation", &key_menu_up, &key_menu_back, true},
        {"shortcuts and chat keys", &key_menu_help, &key_multi_msgplayer[3], true},
        {"map keys", &key_map_toggle, &key_map_grid, true},
        {"map against menu navigation", &key_map_toggle, &key_menu_activate, false},
        {"map against game controls", &key_map_toggle, &key_fire, false},
        {"confirm belongs to no group", &key_menu_confirm, &key_menu_up, false},
        {"nothing clears the demo key", &key_fire, &key_demo_quit, false},
        {"chat keys 5-8 are in no group", &key_multi_msg, &key_multi_msgplayer[4], false},
        {"game controls against shortcuts", &key_pause, &key_menu_help, false},
    };
    for (const Case &c : cases) {
        *c.set = KEY_TAB;
        *c.other = KEY_TAB;
        SU_ClearDuplicateKeys(nullptr, c.set);
        EXPECT_EQ(*c.set, KEY_TAB) << c.what;
        EXPECT_EQ(*c.other, c.cleared ? 0 : KEY_TAB) << c.what;
        *c.other = 'z';
    }
}

} // namespace
