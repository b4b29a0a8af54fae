// What the toolkit's back ends need from the operating system, behind one
// table of operations: the program hands the toolkit the table of the system
// it runs on at start-up, and the toolkit itself stays free of that system's
// headers. Without one the toolkit uses its own defaults: on POSIX systems
// the full answers (poll, the X display, xdg-open); elsewhere answers that
// need no system call (waits in short sleeps, no pixel density, no browser).
#pragma once

#include "glyphdeck/gd_backend.h"

// The window system's input, as the wait watches it: none.
constexpr int GD_NO_WINDOW_INPUT = -1;

struct GD_SystemOps {
    // Sleeps until one of the watched objects is ready, the window system
    // has input for the program, or timeout_ms milliseconds have passed
    // (below 0: no limit). window_input names that input: on POSIX systems
    // the display connection's descriptor; on Windows any value but
    // GD_NO_WINDOW_INPUT stands for the calling thread's message queue,
    // whose input is then whatever arrived since the queue was last emptied.
    // Sets each object's `ready` (1 ready, -1 no longer a valid object, 0
    // neither) and returns GD_WAIT_WATCHED when one is ready, GD_WAIT_INPUT
    // when window input ended the wait, GD_WAIT_TIMEOUT otherwise (also
    // early, for a signal: the caller keeps its own deadline).
    int (*wait)(GD_Watched *watched, int count, int window_input, int timeout_ms);
    // The screen's horizontal pixels per inch, or -1 when it cannot be told.
    int (*screen_dpi)();
    // Opens the address in the user's browser: 1 when handed to one, 0 when
    // none can be reached.
    int (*open_address)(const char *address);
    // The character the key at PC scan code `scancode` types without a
    // modifier in the keyboard layout in use (a Unicode code point), or 0: no
    // character there (a dead key, say), or no way to know.
    unsigned (*layout_character)(int scancode);
    // Puts the file `from` in the place of `to` in one step, replacing a
    // file there: 1 on success, 0 otherwise. The paths are as the C
    // library's file calls take them (on Windows in its ANSI code page).
    int (*replace_file)(const char *from, const char *to);
};

// Makes `ops` the table the toolkit uses from now on (it must live as long
// as the toolkit runs); none puts the defaults back.
void GD_SetSystemOps(const GD_SystemOps *ops);
// The table in use: the one set, else the defaults.
const GD_SystemOps &GD_System();
// The toolkit's own defaults.
const GD_SystemOps &GD_DefaultSystemOps();
