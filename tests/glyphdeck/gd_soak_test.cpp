// A long pseudo-random stream of SDL events fed through the real input path
// to a desktop of several windows: nothing may crash or hang, and the stack
// and the focus must stay consistent throughout.
#include "gd_test_support.h"

#include <random>
#include <string>

using gdtest::ToolkitTest;

namespace {

// Shared by all the helpers and reseeded when the test starts. An added or removed draw shifts all
// later ones, so an old seed then gives another run.
std::mt19937 rng(20261220);

// Both ends are inclusive: Rand(0, 3) gives four values, and Rand(0, 3) == 0 holds one time in
// four.
int Rand(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

void OpenRandomWindow(Widget *, void *);

// The cast relies on the parent chain ending at a window, so this may only be connected to widgets
// that have been put into one.
void CloseOwnWindow(Widget *w, void *) {
    while (w->parent != nullptr) {
        w = w->parent;
    }
    GD_DismissWindow(static_cast<Window *>(w));
}

// Has the signature of a button callback, so a press inside the stream can open further windows;
// the test calls it directly as well. The limit of 12 keeps such presses from piling up windows
// without end.
void OpenRandomWindow(Widget *, void *) {
    if (GD_WindowCount() >= 12) {
        return;
    }
    Window *w = GD_OpenWindow(Rand(0, 1) ? "Soak" : nullptr);
    GD_AnchorWindow(w, Rand(0, 3), Rand(0, 3), Rand(-10, 90), Rand(-5, 30));
    if (Rand(0, 1)) {
        GD_SetHelpPage(w, nullptr);
    }
    // Set before the entries go in, so that they flow into one to three columns as they are
    // appended.
    GD_ChangeColumnCount(w, Rand(1, 3));
    const int n = Rand(1, 8);
    for (int i = 0; i < n; ++i) {
        switch (Rand(0, 6)) {
        case 0:
            GD_Append(w, GD_MakeLabel("label\nsecond \xC3\xA9"));
            break;
        case 1:
            GD_Append(w, GD_MakeCallbackButton("open", OpenRandomWindow, nullptr));
            break;
        case 2:
            GD_Append(w, GD_MakeCallbackButton("close", CloseOwnWindow, nullptr));
            break;
        case 3:
            GD_Append(w, GD_MakeSeparator(Rand(0, 1) ? "sep" : nullptr));
            break;
        case 4:
            GD_Append(
                w, GD_MakeRow(GD_MakeButton("a"), GD_MakeStrut(2, 1), GD_MakeButton("b"), nullptr));
            break;
        case 5:
            GD_Append(w, Rand(0, 1) ? GD_EMPTY_CELL : GD_END_OF_ROW);
            break;
        default:
            GD_Append(w, GD_MakeButton("plain"));
            break;
        }
    }
    if (Rand(0, 3) == 0) {
        GD_PutAction(w, 1, GD_MakeAction(Rand(0, 300), "Act"));
    }
}

void PushRandomEvent() {
    SDL_Event e{};
    switch (Rand(0, 9)) {
    case 0:
    case 1:
    case 2: {
        static const SDLKey keys[] = {SDLK_TAB,  SDLK_RETURN, SDLK_ESCAPE, SDLK_UP, SDLK_DOWN,
                                      SDLK_LEFT, SDLK_RIGHT,  SDLK_LSHIFT, SDLK_F1, SDLK_a};
        // Four in five are presses, so keys often go down without a matching release. Half the
        // symbols come from the list of keys, the rest from a range that goes past 16 bits.
        e.type = Rand(0, 4) ? SDL_KEYDOWN : SDL_KEYUP;
        const int sym = Rand(0, 1) ? keys[Rand(0, 9)] : Rand(0, 70000);
        gdtest::SetSymbol(e.key.keysym, sym);
        e.key.keysym.unicode = static_cast<Uint16>(Rand(0, 0xFFFF));
        SDL_PushEvent(&e);
        return;
    }
    case 3:
        // SDL makes the motion event for a warp itself, so there is nothing to push here.
        SDL_WarpMouse(static_cast<Uint16>(Rand(0, 700)), static_cast<Uint16>(Rand(0, 450)));
        return;
    case 4:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(Rand(0, 65535));
        e.motion.y = static_cast<Uint16>(Rand(0, 65535));
        break;
    case 5:
    case 6:
        e.type = Rand(0, 3) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // Half the buttons are the usual 1 to 5, the other half any byte. The coordinates reach
        // far outside the area the warps use, so clicks that hit nothing are covered too.
        e.button.button = static_cast<Uint8>(Rand(0, 1) ? Rand(1, 5) : Rand(0, 255));
        e.button.x = static_cast<Uint16>(Rand(0, 65535));
        break;
    case 7:
        e.type = SDL_QUIT;
        break;
    default:
        // Any type but the window manager's, which SDL only makes itself
        // (a pushed one without its message crashes SDL's queue).
        do {
            e.type = static_cast<Uint8>(Rand(0, 31));
        } while (e.type == SDL_SYSWMEVENT);
        break;
    }
    SDL_PushEvent(&e);
}

// Only the top window has focus, and in it the focus runs down one chain of
// selected cells.
void CheckConsistent() {
    const int n = GD_WindowCount();
    ASSERT_GE(n, 0);
    ASSERT_LE(n, GD_MAX_WINDOWS);
    for (int i = 0; i < n; ++i) {
        Window *w = GD_WindowAt(i);
        ASSERT_NE(w, nullptr);
        // The top window is the last one: of three windows, only index 2 may have the flag.
        ASSERT_EQ(w->has_focus, i == n - 1 ? 1 : 0) << "window " << i << " of " << n;
        Table *t = w;
        for (;;) {
            int focused = 0;
            for (int k = 0; k < t->cell_count(); ++k) {
                Widget *e = t->cells[k];
                if (GD_IsWidgetEntry(e) && e->has_focus) {
                    ++focused;
                    // Cells are stored row by row: with 3 columns, row 2 and column 1 give index
                    // 7. A focused cell anywhere else means that the flag and the selection have
                    // parted.
                    ASSERT_EQ(k, t->sel_row * t->columns + t->sel_col);
                }
            }
            // None is allowed even in a focused table, since it may hold nothing that can take the
            // focus.
            ASSERT_LE(focused, t->has_focus ? 1 : 0);
            Widget *sel = GD_CurrentLeaf(t);
            (void)sel;
            const int index = t->sel_row * t->columns + t->sel_col;
            // The selection may point past the cells, in which case the chain ends here.
            if (index < 0 || index >= t->cell_count()) {
                break;
            }
            Widget *e = t->cells[index];
            // A cell can hold null or a marker such as GD_SPAN_RIGHT, so the entry test must come
            // before widget_kind is read.
            if (!GD_IsWidgetEntry(e) || e->widget_kind != &gd_table_kind) {
                break;
            }
            t = static_cast<Table *>(e);
        }
    }
}

class SoakTest : public ToolkitTest {};

TEST_F(SoakTest, RandomEventStreamKeepsTheDesktopConsistent) {
    const unsigned seed = gdtest::SoakSeed(20261220);
    rng.seed(seed);
    // A failure prints the seed, without which the run could not be repeated.
    SCOPED_TRACE("GD_SOAK_SEED=" + std::to_string(seed));
    for (int round = 0; round < 4000; ++round) {
        // Events close windows too, so the desktop is topped up by at most one window a round.
        if (GD_WindowCount() < 2) {
            OpenRandomWindow(nullptr, nullptr);
        }
        const int burst = Rand(1, 6);
        for (int i = 0; i < burst; ++i) {
            PushRandomEvent();
        }
        // The check comes after the drawing because drawing repairs a selection that the events
        // left on an unusable cell.
        GD_RouteInput();
        GD_PaintDesktop();
        ASSERT_NO_FATAL_FAILURE(CheckConsistent()) << "round " << round;
        if (Rand(0, 50) == 0) {
            gdtest::DrainInput();
        }
    }
    gdtest::DrainInput();
    // The modifier counters are shared by every test of the program.
    gdtest::ReleaseAllModifiers();
    // A modifier left held here would change what keys do in later tests.
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(GD_ModifierHeld(m), 0);
    }
}

} // namespace
