// Keyboard configuration.
#pragma once

struct Widget;

extern int vanilla_keyboard_mapping;

void SU_AttachKeyboardSettings();

// Opens the "Keyboard configuration" window; its "Test" action runs the
// game `executable` (a file name that outlives the window).
void SU_OpenKeyboardPage(const char *executable);

// The conflict rule of the key rows, the "set" callback of every key input:
// the other members of each group that holds `variable` (an int *) and
// have its key lose it.
void SU_ClearDuplicateKeys(Widget *widget, void *variable);
