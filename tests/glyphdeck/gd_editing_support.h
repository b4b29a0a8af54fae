// Helpers of the editing widgets' tests, on the null back end: key presses
// and typed text routed to the top window, windows and variables.
#pragma once

#include "gd_test_support.h"

#include "glyphdeck/gd_editing.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gdedit {

using gdnull::Press;
using gdnull::Type;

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
