// The choice of back end, case by case, and what it asks of the X display.
#include "glyphdeck/gd_backend_choice.h"

#include <gtest/gtest.h>

namespace {

// DisplayOpens takes no arguments, so its answer and its count live here. The loop sets both
// before each choice, or one case's question would count for the next.
int display_questions = 0;
bool display_there = false;

bool DisplayOpens() {
    ++display_questions;
    return display_there;
}

// A user at a terminal with no display: the terminal unless a case says
// otherwise.
GD_BackendFacts AtATerminal() {
    // Neither a back end nor an SDL driver is named and both streams are terminals, so only the
    // display's answer is left to decide.
    return GD_BackendFacts{nullptr, nullptr, "xterm-256color", true, true, DisplayOpens};
}

TEST(BackendChoice, CaseByCase) {
    struct Case {
        const char *what;
        GD_BackendFacts facts;
        bool display;
        GD_BackendKind expected;
        // False where the other facts settle the choice: with "terminal" named, a display that
        // would open must not even be tried.
        bool display_asked;
    };
    // Each call changes a new copy of the facts, so no case sees another's change.
    auto with = [](auto change) {
        GD_BackendFacts facts = AtATerminal();
        change(facts);
        return facts;
    };
    const GD_BackendKind sdl = GD_BackendKind::Sdl, terminal = GD_BackendKind::Terminal;
    const Case cases[] = {
        {"at a terminal without a display", AtATerminal(), false, terminal, true},
        {"a display opens", AtATerminal(), true, sdl, true},
        {"asked for the terminal with a display", with([](auto &f) { f.named = "terminal"; }), true,
         terminal, false},
        {"asked for the terminal from a pipe", with([](auto &f) {
             // Two facts change here: the name must outweigh the pipe, which alone gives sdl in a
             // later case.
             f.named = "terminal";
             f.output_is_terminal = false;
         }),
         false, terminal, false},
        {"sdl insists", with([](auto &f) { f.named = "sdl"; }), false, sdl, false},
        {"a name no back end has", with([](auto &f) { f.named = "curses"; }), false, sdl, false},
        {"an SDL driver named", with([](auto &f) { f.sdl_driver = "x11"; }), false, sdl, false},
        {"an empty SDL driver is none", with([](auto &f) { f.sdl_driver = ""; }), false, terminal,
         true},
        {"input from a pipe", with([](auto &f) { f.input_is_terminal = false; }), false, sdl,
         false},
        {"output to a pipe", with([](auto &f) { f.output_is_terminal = false; }), false, sdl,
         false},
        {"TERM unset", with([](auto &f) { f.term = nullptr; }), false, sdl, false},
        {"TERM empty", with([](auto &f) { f.term = ""; }), false, sdl, false},
        {"TERM dumb", with([](auto &f) { f.term = "dumb"; }), false, sdl, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        display_there = c.display;
        display_questions = 0;
        EXPECT_EQ(GD_ChooseBackendKind(c.facts), c.expected);
        // A needless question fails the case even when the kind is right; asking more than once
        // passes.
        EXPECT_EQ(display_questions > 0, c.display_asked);
    }
}

} // namespace
