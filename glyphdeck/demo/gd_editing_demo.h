// The editing demo's windows, opened on a started toolkit: by the demo
// program, and by the toolkit's tests on the null back end.
#pragma once

// The demo's options: a drop-down's pop-up open ("top" or "bottom"), the
// path box being edited, or a scroll pane around a long table; none of them
// for the editing windows as they start.
struct EditingDemoChoice {
    const char *popup = nullptr;
    bool edit = false;
    bool scroll = false;
};

// Sets the demo's variables to their first values and opens its windows.
// Every "changed" of the full screen box and the player name box prints a
// line "changed: NAME" on standard output.
void GD_OpenEditingDemo(const EditingDemoChoice &choice);
// Frees the demo's texts, after its windows are closed.
void GD_ForgetEditingDemo();
