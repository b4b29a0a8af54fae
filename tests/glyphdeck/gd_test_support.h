// Shared fixtures and helpers of the toolkit's tests: a started toolkit on
// the null back end (NullToolkitTest, input handed over through gdnull) for
// everything above the back end, or on SDL's dummy video driver (ToolkitTest,
// input pushed through SDL's real event queue) for what SDL itself does; the
// screen read back as text.
#pragma once

#include "glyphdeck/gd_null_backend.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/sdl/gd_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gdtest {

// Stores any number as the key symbol, also one beyond SDL's enumeration.
inline void SetSymbol(SDL_keysym &keysym, int sym) {
    std::memcpy(&keysym.sym, &sym, sizeof sym);
}

// Pushes a key press (and, when release is set, its release).
inline void PushKey(int sym, Uint16 unicode = 0, bool release = true) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    SetSymbol(e.key.keysym, sym);
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
    if (release) {
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

inline void PushKeyUp(int sym) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SetSymbol(e.key.keysym, sym);
    SDL_PushEvent(&e);
}

inline void PushButton(int button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

inline void PushType(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// A clock source that moves 50 ms at every reading and, at 2 s, asks the
// program to close its window: a main loop run under it ends by itself.
inline uint32_t quitting_clock = 0;
inline uint32_t QuittingClock() {
    quitting_clock += 50;
    if (quitting_clock == 2000) {
        PushType(SDL_QUIT);
    }
    return quitting_clock;
}
// Hands the toolkit that clock, from 0.
inline void UseQuittingClock() {
    quitting_clock = 0;
    GD_SetClockSource(QuittingClock);
}

// Takes every waiting event through the toolkit's translation, dropping the
// codes; returns them.
inline std::vector<int> DrainInput() {
    std::vector<int> codes;
    for (int code; (code = GD_NextInput()) != -1;) {
        codes.push_back(code);
    }
    return codes;
}

// Moves SDL's pointer to the middle of a cell and lets the toolkit see the
// motion, so that a following button event lands there.
inline void MovePointerToCell(int x, int y) {
    const TextFont &f = GD_CurrentFont();
    SDL_WarpMouse(static_cast<Uint16>(x * f.w + f.w / 2), static_cast<Uint16>(y * f.h + f.h / 2));
    DrainInput();
}

inline void ClickCell(int x, int y, int button = SDL_BUTTON_LEFT) {
    MovePointerToCell(x, y);
    PushButton(button);
    GD_RouteInput();
}

inline void CloseAllWindows() {
    while (GD_TopWindow() != nullptr) {
        GD_DismissWindow(GD_TopWindow());
    }
}

inline std::string Row(int y) {
    return GD_ScreenLines()[y];
}

// The characters of w cells of row y from column x, as UTF-8.
inline std::string Text(int x, int y, int w) {
    std::string s;
    for (int i = x; i < x + w; ++i) {
        char buf[4];
        char *end = UTF8_Put(buf, GD_GlyphCodePoint(GD_CellCharacter(i, y)));
        s.append(buf, end);
    }
    return s;
}

// The attributes of row y from column x, w cells, as two hex digits each.
inline std::string Attrs(int x, int y, int w) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = x; i < x + w; ++i) {
        const int a = GD_CellAttribute(i, y);
        s += hex[a >> 4];
        s += hex[a & 15];
        if (i + 1 < x + w) {
            s += ' ';
        }
    }
    return s;
}

// The seed of a soak test: GD_SOAK_SEED when set, else the test's own. A
// failing run names it, so that it can be repeated.
inline unsigned SoakSeed(unsigned fallback) {
    const char *text = std::getenv("GD_SOAK_SEED");
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 0))
                                            : fallback;
}

// Lets the toolkit take the keyboard's state as it is now, as it does when
// the window gains the focus: no modifier is held afterwards.
inline void ReleaseAllModifiers() {
    SDL_SetModState(KMOD_NONE);
    SDL_Event focus{};
    focus.type = SDL_ACTIVEEVENT;
    focus.active.gain = 1;
    focus.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&focus);
    DrainInput();
}

// What every toolkit fixture starts from: no clip area left pushed by a
// test that failed half-way, grey on black.
inline void StartFromScratch() {
    GD_ClipPop();
    GD_SetInk(PAL_GREY);
    GD_SetPaper(PAL_BLACK, 0);
}

// Undoes what a test may have left behind, and stops the toolkit.
inline void StopAndForget() {
    CloseAllWindows();
    DrainInput();
    GD_SetUnicodeInput(1);
    GD_SetRawKeyHook(nullptr, nullptr);
    GD_SetInputPoll(nullptr, nullptr);
    GD_SetTicker(nullptr, nullptr, 0);
    GD_SetClockSource(nullptr);
    GD_Stop();
}

// A started toolkit with an empty desktop, stopped again afterwards.
class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GD_Start(), 1);
        MovePointerToCell(0, 12);
        DrainInput();
        StartFromScratch();
    }
    void TearDown() override { StopAndForget(); }
};

} // namespace gdtest

// Input on the null back end, for the tests that need neither SDL's event
// queue nor a display: events carry the toolkit's own codes, as a back end
// hands them over after its translation (which the back ends' own tests
// check).
namespace gdnull {

inline void QueueType(GD_EventType type) {
    GD_InputEvent e{};
    e.type = type;
    GD_NullQueueEvent(e);
}

// Moves the pointer to a cell and lets the toolkit see the motion, so that
// a following click lands there.
inline void MovePointerToCell(int x, int y) {
    GD_InputEvent e{};
    e.type = GD_EventType::Motion;
    e.x = x;
    e.y = y;
    GD_NullQueueEvent(e);
    gdtest::DrainInput();
}

// A click of that code (GD_CLICK_LEFT, GD_WHEEL_DOWN, ...) at the cell,
// handed to the top window.
inline void ClickCell(int x, int y, int code = GD_CLICK_LEFT) {
    MovePointerToCell(x, y);
    GD_NullQueueClick(code, x, y);
    GD_RouteInput();
}

// A key press of that code with those modifiers held, handed to the top
// window.
inline void Press(int code, uint32_t modifiers = 0) {
    GD_NullQueueKey(code, modifiers);
    GD_RouteInput();
}

// The key code a typed character arrives as: ASCII as itself, any other
// character past GD_CHAR_BASE.
inline int TypedCode(uint32_t code_point) {
    return code_point < 128 ? static_cast<int>(code_point)
                            : static_cast<int>(code_point) + (GD_CHAR_BASE - 128);
}

// Types UTF-8 text, one key press per character.
inline void Type(const char *text) {
    for (const char *p = text; *p != '\0';) {
        Press(TypedCode(UTF8_Get(&p)));
    }
}

// A clock source that moves 50 ms at every reading and, at 2 s, asks the
// program to close its window: a main loop run under it ends by itself.
inline uint32_t quitting_clock = 0;
inline uint32_t QuittingClock() {
    quitting_clock += 50;
    if (quitting_clock == 2000) {
        QueueType(GD_EventType::Quit);
    }
    return quitting_clock;
}
inline void UseQuittingClock() {
    quitting_clock = 0;
    GD_SetClockSource(QuittingClock);
}

} // namespace gdnull

namespace gdtest {

// On the null back end: how many of the recorded presents showed a blink
// phase other than the one before them (the first counts), which is when a
// back end that draws only changes draws the blinking cells again.
inline int BlinkPhasesPresented() {
    int phases = 0;
    int last = -1;
    for (const NullPresent &p : GD_NullPresents()) {
        if (p.blink_hidden != last) {
            ++phases;
            last = p.blink_hidden;
        }
    }
    return phases;
}

// The same on the null back end, for the tests that need neither SDL's
// event queue nor a display: input is replayed from GD_NullQueue* (the
// helpers of gdnull), and the pointer rests at (0, 12) as in ToolkitTest.
class NullToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GD_UseBackend(&gd_null_backend);
        ASSERT_EQ(GD_Start(), 1);
        GD_NullReset();
        gdnull::MovePointerToCell(0, 12);
        StartFromScratch();
    }
    void TearDown() override {
        StopAndForget();
        GD_UseBackend(nullptr);
        GD_NullReset();
    }
};

} // namespace gdtest
