#include "gd_test_support.h"

#include <cstring>

using gdtest::DrainInput;
using gdtest::PushKey;
using gdtest::ToolkitTest;

namespace {

class InputTest : public ToolkitTest {};
// What the toolkit's input layer does with whatever a back end hands it.
class NullInputTest : public gdtest::NullToolkitTest {};

int Translate(int sym, Uint16 unicode = 0) {
    PushKey(sym, unicode);
    const int code = GD_NextInput();
    EXPECT_EQ(GD_NextInput(), -1); // the release yields nothing
    return code;
}

TEST_F(InputTest, FixedKeysAreTheSameInBothModes) {
    struct Case {
        SDLKey sym;
        int code;
    } cases[] = {
        {SDLK_BACKSPACE, 127}, {SDLK_TAB, 9},      {SDLK_RETURN, 13},    {SDLK_PAUSE, 255},
        {SDLK_ESCAPE, 27},     {SDLK_DELETE, 211}, {SDLK_UP, 173},       {SDLK_DOWN, 175},
        {SDLK_RIGHT, 174},     {SDLK_LEFT, 172},   {SDLK_INSERT, 210},   {SDLK_HOME, 199},
        {SDLK_END, 207},       {SDLK_PAGEUP, 201}, {SDLK_PAGEDOWN, 209}, {SDLK_F1, 187},
        {SDLK_F10, 196},       {SDLK_F11, 215},    {SDLK_F12, 216},      {SDLK_CAPSLOCK, 186},
        {SDLK_SCROLLOCK, 198}, {SDLK_RSHIFT, 182}, {SDLK_LCTRL, 157},    {SDLK_RMETA, 184},
        {SDLK_PRINT, 217},
    };
    for (int mode : {1, 0}) {
        GD_SetUnicodeInput(mode);
        for (const Case &c : cases) {
            // Unicode values that the typed mode would otherwise return.
            EXPECT_EQ(Translate(c.sym, 'q'), c.code) << c.sym << " mode " << mode;
        }
    }
}

TEST_F(InputTest, TypedCharacterMode) {
    EXPECT_EQ(Translate(SDLK_a, 'A'), 65);
    EXPECT_EQ(Translate(SDLK_e, 0xE9), 617);
    EXPECT_EQ(Translate(SDLK_NUMLOCK, 0), 0);
    EXPECT_EQ(Translate(SDLK_KP8, '8'), '8');
    EXPECT_EQ(Translate(5000, 0x4E2D), 0x4E2D + 384); // beyond the fonts
}

TEST_F(InputTest, RawKeyMode) {
    GD_SetUnicodeInput(0);
    struct Case {
        int sym;
        int code;
    } cases[] = {
        {SDLK_a, 97},       {SDLK_KP8, 173},      {SDLK_KP0, 0},          {SDLK_KP_PERIOD, 0},
        {SDLK_KP5, 53},     {SDLK_KP1, 207},      {SDLK_KP3, 209},        {SDLK_KP7, 199},
        {SDLK_KP9, 201},    {SDLK_KP_DIVIDE, 47}, {SDLK_KP_MULTIPLY, 42}, {SDLK_KP_MINUS, 45},
        {SDLK_KP_PLUS, 43}, {SDLK_KP_ENTER, 13},  {SDLK_KP_EQUALS, 61},   {SDLK_NUMLOCK, 300},
        {SDLK_SLASH, 47},   {5000, 5000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Translate(c.sym, 'Z'), c.code) << c.sym;
    }
}

TEST_F(InputTest, ModifiersAreCounted) {
    PushKey(SDLK_LSHIFT, 0, false);
    PushKey(SDLK_TAB, 9);
    EXPECT_EQ(GD_NextInput(), KEY_SHIFT);
    EXPECT_EQ(GD_NextInput(), KEY_TAB);
    EXPECT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 1);
    EXPECT_EQ(GD_ModifierHeld(GD_CTRL_KEYS), 0);
    PushKey(SDLK_RSHIFT, 0, false);
    gdtest::PushKeyUp(SDLK_LSHIFT);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 1); // the right one is still down
    gdtest::PushKeyUp(SDLK_RSHIFT);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 0);

    for (SDLKey sym : {SDLK_LALT, SDLK_RALT, SDLK_LMETA, SDLK_RMETA}) {
        PushKey(sym, 0, false);
        DrainInput();
        EXPECT_EQ(GD_ModifierHeld(GD_ALT_KEYS), 1);
        gdtest::PushKeyUp(sym);
        DrainInput();
        EXPECT_EQ(GD_ModifierHeld(GD_ALT_KEYS), 0);
    }
    PushKey(SDLK_RCTRL, 0, false);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_CTRL_KEYS), 1);
    EXPECT_EQ(GD_ModifierHeld(3), 0);
    gdtest::PushKeyUp(SDLK_RCTRL);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_CTRL_KEYS), 0);
}

// Keys pressed while another window had the focus: their releases come
// without a press, and gaining the focus takes over the keyboard's state.
TEST_F(InputTest, ModifierCountersNeverGoBelowZeroAndFollowTheFocus) {
    struct Case {
        SDLKey sym;
        int modifier;
    };
    for (Case c : {Case{SDLK_LSHIFT, GD_SHIFT_KEYS}, Case{SDLK_RCTRL, GD_CTRL_KEYS},
                   Case{SDLK_LALT, GD_ALT_KEYS}, Case{SDLK_RMETA, GD_ALT_KEYS}}) {
        SCOPED_TRACE(c.sym);
        gdtest::PushKeyUp(c.sym);
        gdtest::PushKeyUp(c.sym);
        PushKey(c.sym, 0, false);
        DrainInput();
        EXPECT_EQ(GD_ModifierHeld(c.modifier), 1);
        gdtest::PushKeyUp(c.sym);
        DrainInput();
        EXPECT_EQ(GD_ModifierHeld(c.modifier), 0);
    }

    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 1;
    focus.active.state = SDL_APPINPUTFOCUS;
    // Shift already held as the window gains the focus: Shift+Tab counts.
    SDL_SetModState(KMOD_LSHIFT);
    SDL_PushEvent(&focus);
    PushKey(SDLK_TAB, 9);
    EXPECT_EQ(DrainInput(), std::vector<int>{KEY_TAB});
    EXPECT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 1);
    gdtest::PushKeyUp(SDLK_LSHIFT);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 0);
    // A counter left high by a release that never came starts again too.
    PushKey(SDLK_LCTRL, 0, false);
    DrainInput();
    SDL_SetModState(KMOD_NONE);
    SDL_PushEvent(&focus);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_CTRL_KEYS), 0);
    // Losing the focus, or gaining only the pointer, changes nothing.
    PushKey(SDLK_RALT, 0, false);
    DrainInput();
    focus.active.gain = 0;
    SDL_PushEvent(&focus);
    focus.active.gain = 1;
    focus.active.state = SDL_APPMOUSEFOCUS;
    SDL_PushEvent(&focus);
    DrainInput();
    EXPECT_EQ(GD_ModifierHeld(GD_ALT_KEYS), 1);
    gdtest::PushKeyUp(SDLK_RALT);
    DrainInput();
}

TEST_F(InputTest, MouseButtonsAndTheirCodes) {
    struct Case {
        int button;
        int code;
    } cases[] = {
        {1, 256}, {3, 257},  {2, 258}, {4, 259},  {5, 260},
        {6, 261}, {15, 270}, {16, -1}, {255, -1}, {0, -1},
    };
    for (const Case &c : cases) {
        gdtest::PushButton(c.button);
        EXPECT_EQ(GD_NextInput(), c.code) << c.button;
    }
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = 1;
    SDL_PushEvent(&up);
    EXPECT_EQ(GD_NextInput(), -1);
}

TEST_F(InputTest, PointerMotionReportsOnlyNewCells) {
    // SDL_WarpMouse moves SDL's pointer state and queues a motion event.
    SDL_WarpMouse(8 * 10 + 1, 16 * 5 + 1);
    int x, y;
    GD_PointerCell(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(GD_NextInput(), 0);
    EXPECT_EQ(GD_NextInput(), -1);
    SDL_WarpMouse(8 * 10 + 7, 16 * 5 + 15); // same cell
    EXPECT_EQ(GD_NextInput(), -1);
    SDL_WarpMouse(8 * 11, 16 * 5 + 15); // next cell
    EXPECT_EQ(GD_NextInput(), 0);
    EXPECT_EQ(GD_NextInput(), -1);
}

TEST_F(InputTest, QuitIsEscapeAndOtherEventsAreDropped) {
    gdtest::PushType(SDL_QUIT);
    EXPECT_EQ(GD_NextInput(), KEY_ESC);
    for (Uint8 type : {Uint8(SDL_ACTIVEEVENT), Uint8(SDL_JOYAXISMOTION), Uint8(SDL_VIDEORESIZE),
                       Uint8(SDL_USEREVENT), Uint8(SDL_VIDEOEXPOSE)}) {
        gdtest::PushType(type);
    }
    EXPECT_EQ(GD_NextInput(), -1);
}

// An input source of the program's own is asked before the back end at
// every look for input, and what it takes counts as input.
int polls = 0;
int PollTakes(void *takes) {
    ++polls;
    return *static_cast<int *>(takes);
}

TEST_F(NullInputTest, AnInputPollIsAskedAtEveryLookBeforeTheBackEnd) {
    polls = 0;
    int takes = 0;
    GD_SetInputPoll(PollTakes, &takes);
    GD_NullQueueKey('x');
    EXPECT_EQ(GD_NextInput(), 'x');
    EXPECT_EQ(GD_NextInput(), -1);
    EXPECT_EQ(polls, 2);
    GD_InputArrived();
    takes = 1;
    EXPECT_EQ(GD_NextInput(), -1);
    EXPECT_TRUE(GD_InputArrived()) << "what the poll took is input for the redraw";
    GD_SetInputPoll(nullptr, nullptr);
    EXPECT_EQ(GD_NextInput(), -1);
    EXPECT_EQ(polls, 3);
}

// The raw key hook gets the toolkit's own record of every press and release:
// the SDL symbol, whether raw-key input has a code of its own for it, the
// modifiers held, and no position where the display cannot tell it.
std::vector<GD_KeyRecord> keys_seen;
int RecordKeys(const GD_KeyRecord *key, int, void *consume) {
    keys_seen.push_back(*key);
    return key->symbol == SDLK_y && consume != nullptr;
}

TEST_F(InputTest, RawKeyHookSeesTheBackEndsRecordOfEveryKey) {
    keys_seen.clear();
    int consume = 1;
    GD_SetRawKeyHook(RecordKeys, &consume);
    PushKey(SDLK_LSHIFT, 0, false);
    PushKey(SDLK_x, 'X');
    PushKey(SDLK_y, 'Y');
    PushKey(SDLK_KP8, '8');
    gdtest::PushButton(1);
    EXPECT_EQ(DrainInput(), (std::vector<int>{KEY_SHIFT, 'X', '8', GD_CLICK_LEFT}))
        << "the press the hook consumed gives no code";
    GD_SetRawKeyHook(nullptr, nullptr);
    gdtest::PushKeyUp(SDLK_LSHIFT);
    DrainInput();
    ASSERT_EQ(keys_seen.size(), 7u) << "presses and releases, no click";
    EXPECT_EQ(keys_seen[1].symbol, SDLK_x);
    EXPECT_EQ(keys_seen[1].pressed, 1);
    EXPECT_EQ(keys_seen[1].modifiers, GD_MOD_SHIFT);
    EXPECT_EQ(keys_seen[1].translated, 0);
    EXPECT_EQ(keys_seen[1].scancode, 0) << "the dummy driver knows no positions";
    EXPECT_EQ(keys_seen[2].pressed, 0);
    EXPECT_EQ(keys_seen[5].symbol, SDLK_KP8);
    EXPECT_EQ(keys_seen[5].translated, 1);
}

TEST(KeyNameTest, NamesCharactersAndNumbers) {
    struct Case {
        int code;
        const char *name;
    } cases[] = {
        {32, "SPACE"},  {187, "F1"},   {9, "TAB"},     {13, "ENTER"},  {27, "ESC"},
        {127, "BKSP"},  {157, "CTRL"}, {182, "SHIFT"}, {255, "PAUSE"}, {217, "PRTSC"},
        {61, "EQUALS"}, {45, "MINUS"}, {97, "A"},      {47, "/"},      {126, "~"},
        {0, "??0"},     {5, "??5"},    {300, "??300"}, {128, "??128"}, {617, "??617"},
        {-3, "?\?-3"},
    };
    for (const Case &c : cases) {
        char buf[16];
        GD_KeyName(c.code, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name) << c.code;
    }
    char small[3];
    GD_KeyName(13, small, sizeof small);
    EXPECT_STREQ(small, "EN");
    char untouched[2] = {'x', 'y'};
    GD_KeyName(13, untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(BoundedTextTest, CopyAndFormat) {
    char buf[4];
    EXPECT_EQ(GD_FormatText(buf, sizeof buf, "%s", "hello"), 3);
    EXPECT_STREQ(buf, "hel");
    EXPECT_EQ(GD_FormatText(buf, sizeof buf, "%d", 12), 2);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(GD_FormatText(buf, 0, "%d", 12), 0);
    char pad[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    GD_CopyText(pad, "ab", sizeof pad);
    EXPECT_EQ(std::memcmp(pad, "ab\0\0\0\0", 6), 0);
    GD_CopyText(pad, "abcdefgh", sizeof pad);
    EXPECT_STREQ(pad, "abcde");
    pad[0] = 'q';
    GD_CopyText(pad, "zz", 0);
    EXPECT_EQ(pad[0], 'q');
}

uint32_t test_clock = 0;
uint32_t step = 0;
uint32_t TestClock() {
    const uint32_t now = test_clock;
    test_clock += step;
    return now;
}

// The wait's rules, with the test's clock. The wait that runs out its time
// is SDL's, whose waits come back in slices that the test's clock measures
// (the null back end's wait sleeps for real).
template <typename Base> class ClockedTest : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        test_clock = 0;
        step = 0;
        GD_SetClockSource(TestClock);
    }
};
using WaitTest = ClockedTest<ToolkitTest>;
using NullWaitTest = ClockedTest<gdtest::NullToolkitTest>;

TEST_F(NullWaitTest, TimeoutFollowsTheBlinkRule) {
    test_clock = 1100;
    EXPECT_EQ(GD_EffectiveTimeout(0), 0);
    EXPECT_EQ(GD_EffectiveTimeout(500), 500);
    GD_CellBuffer()[2 * 1234 + 1] = 0x87; // one blinking cell
    struct Case {
        uint32_t clock;
        int timeout, expected;
    } cases[] = {
        {1100, 0, 151}, {1100, 100, 100}, {1100, 150, 150}, {1100, 151, 151}, {1100, 200, 151},
        {1000, 0, 251}, {1249, 0, 2},     {1249, 1, 1},     {5, 1000, 246},
    };
    for (const Case &c : cases) {
        test_clock = c.clock;
        EXPECT_EQ(GD_EffectiveTimeout(c.timeout), c.expected) << c.clock << " " << c.timeout;
    }
}

TEST_F(NullWaitTest, ReturnsAtOnceWhenInputIsWaiting) {
    GD_NullQueueKey('a');
    GD_WaitForInput(0);      // would not end without input
    GD_WaitForInput(100000); // the clock never moves, so only input ends these
    EXPECT_EQ(GD_NextInput(), 'a');
    EXPECT_EQ(GD_NullEmptyWaits(), 0);
}

TEST_F(WaitTest, ReturnsWhenTheTimeoutHasPassed) {
    step = 40; // the test's clock moves 40 ms each time it is read
    GD_WaitForInput(1000);
    EXPECT_GE(test_clock, 1000u);
    EXPECT_LE(test_clock, 1000u + 3 * step);
    GD_CellBuffer()[1] = 0x80;
    test_clock = 1100;
    GD_WaitForInput(0); // a blinking cell ends even an unlimited wait
    EXPECT_GE(test_clock, 1251u);
    EXPECT_EQ(GD_NextInput(), -1);
}

} // namespace
