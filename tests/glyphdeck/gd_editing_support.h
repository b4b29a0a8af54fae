// Helpers of the editing widgets' tests: windows, variables, and key presses
// and typed text pushed through SDL's real event queue and routed to the top
// window, for the tests above the toolkit that run on SDL (the toolkit's own
// tests hand their keys to the null back end through gdnull).
#pragma once

#include "gd_test_support.h"

#include "glyphdeck/gd_editing.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gdedit {

// A key symbol that the toolkit translates through its Unicode value only.
constexpr int PLAIN_SYMBOL = SDLK_WORLD_0;

// Presses and releases a key and lets the top window handle it.
inline void Press(int sym, Uint16 unicode = 0) {
    gdtest::PushKey(sym, unicode);
    GD_RouteInput();
}

// Types UTF-8 text, one key press per character.
inline void Type(const char *text) {
    for (const char *p = text; *p != '\0';) {
        const uint32_t cp = UTF8_Get(&p);
        gdtest::PushKey(PLAIN_SYMBOL, static_cast<Uint16>(cp));
        GD_RouteInput();
    }
}

inline void Paint() {
    GD_PaintDesktop();
}

inline char *HeapText(const char *text) {
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// A caller's text variable, freed at the end of the test.
struct HeapString {
    char *text = nullptr;
    explicit HeapString(const char *initial = nullptr)
        : text(initial != nullptr ? HeapText(initial) : nullptr) {}
    ~HeapString() { std::free(text); }
    HeapString(const HeapString &) = delete;
    HeapString &operator=(const HeapString &) = delete;
    std::string str() const { return text != nullptr ? text : "(none)"; }
};

// Counts the raises of a signal.
inline void CountRaise(Widget *, void *data) {
    ++*static_cast<int *>(data);
}

// A window without title and actions anchored so that its content starts at
// (x, y).
inline Window *OpenBareWindow(int x, int y) {
    Window *window = GD_OpenWindow(nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        GD_PutAction(window, slot, nullptr);
    }
    // The first row of an untitled window is the frame's top rule.
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, x - 2, y - 1);
    return window;
}

// Closes every window when it goes out of scope. Declared after the
// variables a test binds to widgets, so that the windows (whose closing may
// store into them) go first.
struct CloseAtEnd {
    CloseAtEnd() = default;
    CloseAtEnd(const CloseAtEnd &) = delete;
    CloseAtEnd &operator=(const CloseAtEnd &) = delete;
    ~CloseAtEnd() { gdtest::CloseAllWindows(); }
};

} // namespace gdedit

#define GD_EDIT_CONCAT2(a, b) a##b
#define GD_EDIT_CONCAT(a, b) GD_EDIT_CONCAT2(a, b)
#define CLOSE_WINDOWS_AT_END() const gdedit::CloseAtEnd GD_EDIT_CONCAT(closing_, __LINE__)
