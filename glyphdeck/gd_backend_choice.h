// Which back end the toolkit starts on: the rule, apart from the facts it
// reads, so that every case can be checked.
#pragma once

enum class GD_BackendKind { Sdl, Terminal };

// What the rule looks at. `display_opens` is asked only when the answer
// matters (it connects to the X server).
struct GD_BackendFacts {
    const char *named;       // GLYPHDECK_BACKEND, or none
    const char *sdl_driver;  // SDL_VIDEODRIVER, or none
    const char *term;        // TERM, or none
    bool input_is_terminal;  // standard input
    bool output_is_terminal; // standard output
    bool (*display_opens)();
};

// GLYPHDECK_BACKEND "terminal" asks for the terminal and "sdl" insists on
// SDL; any other name is SDL's as well. Unnamed, the terminal is taken only
// where SDL could show no window and the user sits at a terminal: no SDL
// driver named, no X display to be opened, standard input and output
// terminals, TERM set and not "dumb". Everywhere else SDL, with its own
// messages when it cannot start (a desktop launch with a broken display, a
// pipe, a test run).
GD_BackendKind GD_ChooseBackendKind(const GD_BackendFacts &facts);

// The facts of this process: its environment, its standard input and
// output, and its X display.
GD_BackendFacts GD_BackendFactsHere();
