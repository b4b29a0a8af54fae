// The mouse button input: shows one button variable and captures a new
// button for it.
#pragma once

#include <cstdint>

#include "glyphdeck/gd_widget.h"

struct MouseCapture : Widget {
    int32_t *variable = nullptr; // button number from 0, -1 for none; owned by the caller
    int32_t check_conflicts = 0; // set at every capture: 1 unless Shift was held
};

extern const WidgetKind su_mouse_capture_kind;

inline constexpr const char *SU_MOUSE_PROMPT = "Press the new mouse button...";

// A new mouse button input on the variable. It raises "set" after a capture
// stored a button while check_conflicts was 1.
MouseCapture *SU_MakeMouseCapture(int32_t *variable);
// The text a button number is shown as ("LEFT", "BUTTON #4", "(none)").
void SU_MouseButtonName(int button, char *buffer, int size);
