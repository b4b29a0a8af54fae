// What the input fields that capture a key, a mouse button, a controller
// button or a controller axis have in common: how they show their value
// and how the keyboard and the mouse start a capture.
#pragma once

#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_widget.h"

// Draws a field's text (UTF-8) in bright white on its tinted background, padded
// with spaces to `width` columns.
void SU_DrawCaptureText(Widget *field, const char *text, int width);

// Whether a capture starting now takes its input away from the other
// actions that have it: not while Shift is held.
inline int SU_CheckConflictsNow() {
    return GD_ModifierHeld(GD_SHIFT_KEYS) ? 0 : 1;
}

// Enter starts a capture; Backspace and Delete set `variable` to `none`
// and leave the key to the window (only Enter counts as handled).
template <typename Field>
int SU_CaptureFieldKey(Field *field, int key, int *variable, int none, void (*start)(Field *)) {
    if (key == KEY_ENTER) {
        start(field);
        return 1;
    }
    if (key == KEY_BKSP || key == KEY_DEL) {
        *variable = none;
    }
    return 0;
}

// A left click starts a capture; other clicks are not the field's.
template <typename Field> int SU_CaptureFieldClick(Field *field, int code, void (*start)(Field *)) {
    if (code != GD_CLICK_LEFT) {
        return 0;
    }
    start(field);
    return 1;
}
