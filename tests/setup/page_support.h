// Shared by the page tests: a started toolkit on SDL's dummy driver in a
// child process of its own (the pages keep state for the life of the
// program), keys pushed through SDL's real queue, widgets found on screen.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <pty.h>
#include <string>

#include "common/d_game.h"
#include "glyphdeck/gd_test_support.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"
#include "support/test_support.h"

namespace pagetest {

// Runs `body` with the toolkit started, for `family`, in a child process;
// the test fails when any expectation inside failed.
inline void Isolated(GameVariant family, const std::function<void()> &body) {
    const int status = test_support::RunInChild([&] {
        current_family = family;
        if (GD_Start() != 1) {
            _exit(3);
        }
        gdtest::MovePointerToCell(0, 12);
        body();
        fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_EQ(status, 0);
}

// Starts the toolkit's terminal back end on a pseudo-terminal of its own
// beside the running toolkit, so that the pages give their answers for a
// terminal (GD_TermRunning). The terminal is left open until the process
// ends.
inline void StartTerminalBackEnd() {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    setenv("TERM", "xterm", 1);
    GD_TermUseDescriptors(slave, slave);
    ASSERT_EQ(gd_term_backend.start(), 1);
    ASSERT_TRUE(GD_TermRunning());
}

// Hands a key press (and its release) to the top window as the main loop
// would.
inline void Press(int sym, Uint16 unicode = 0) {
    gdtest::PushKey(sym, unicode);
    GD_RouteInput();
}

inline void PressRaw(int sym, int hardware_code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    gdtest::SetSymbol(e.key.keysym, sym);
    e.key.keysym.scancode = static_cast<Uint8>(hardware_code);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    GD_RouteInput();
}

inline std::string Screen() {
    GD_PaintDesktop();
    return GD_ScreenText();
}

// The first widget of a kind inside a widget tree, depth first; none if
// there is none. `skip` counts matches to pass over.
inline Widget *FindKind(Widget *root, const WidgetKind *kind, int skip = 0) {
    std::function<Widget *(Widget *)> walk = [&](Widget *w) -> Widget * {
        if (!GD_IsWidgetEntry(w)) {
            return nullptr;
        }
        if (w->widget_kind == kind && skip-- == 0) {
            return w;
        }
        if (w->widget_kind == &gd_table_kind || w->widget_kind == &gd_scrollpane_kind) {
            if (w->widget_kind == &gd_scrollpane_kind) {
                return walk(static_cast<ScrollPane *>(w)->content_widget);
            }
            auto *t = static_cast<Table *>(w);
            for (Widget *e : t->cells) {
                if (Widget *found = walk(e)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    return walk(root);
}

// Counts the widgets of a kind in a tree.
inline int CountKind(Widget *root, const WidgetKind *kind) {
    int n = 0;
    while (FindKind(root, kind, n) != nullptr) {
        ++n;
    }
    return n;
}

// Gives the keyboard focus to a widget of the top window.
inline void Focus(Widget *widget) {
    ASSERT_TRUE(GD_FocusWidget(GD_TopWindow(), widget));
}

} // namespace pagetest
