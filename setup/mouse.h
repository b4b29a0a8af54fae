// Mouse configuration.
#pragma once

struct Table;
struct Widget;

extern int use_mouse, novert, grabmouse, mouse_sensitivity, mouse_threshold;
extern float mouse_acceleration;

void SU_AttachMouseSettings();

// Opens the "Mouse configuration" window; its "Test" action runs the game
// `executable` (a file name that outlives the window).
void SU_OpenMousePage(const char *executable);
// Appends a label and a mouse button input on `variable` to a table of two
// columns.
void SU_AddMouseButtonRow(Table *table, const char *label, int *variable);
// The "set" callback of the mouse rows: every other mouse action that has
// the button of `variable` (an int *) loses it.
void SU_ClearDuplicateMouseButtons(Widget *widget, void *variable);
