// The terminal the setup tool may be drawing on, as the layers below the
// toolkit see it: whoever draws there registers how to hand the terminal
// back to the user (the modes and the screen found at start) and how to take
// it again. A game started meanwhile, a fatal error's message and an ending
// signal then each find the terminal as the user left it, without these
// layers knowing who draws.
#pragma once

// `release` must be safe to call from a signal handler; both must do
// nothing while nothing is drawn (before the start, after the stop, or when
// the terminal is already handed back). Passing none removes them.
void P_SetTerminalHandover(void (*release)(), void (*retake)());

// Hands the terminal back: the registered release, if any. Safe in a signal
// handler.
void P_ReleaseTerminal();
// Takes it again after a release: the registered retake, if any.
void P_RetakeTerminal();
