// The spin control: a number in a range, stepped with the arrow keys or by
// clicks on its arrows, or typed after Enter.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstdint>

enum : int32_t { GD_SPIN_INT = 0, GD_SPIN_FLOAT = 1 };

// A bound, a step or a value, read by the control's type.
union SpinNumber {
    int32_t i;
    float f;
};

constexpr int32_t GD_SPIN_BUFFER_SIZE = 25;

struct Spinner : Widget {
    int32_t type = GD_SPIN_INT;
    SpinNumber min{};
    SpinNumber max{};
    void *variable = nullptr; // int32_t * or float *, owned by the caller
    SpinNumber step{};
    int32_t editing = 0;
    char buffer[GD_SPIN_BUFFER_SIZE] = {}; // the shown or typed number
    int32_t buffer_size = GD_SPIN_BUFFER_SIZE;
    // 1 once the control has been drawn: before that the buffer holds no
    // shown value, and a focus change stores nothing.
    int32_t drawn = 0;
};

extern const WidgetKind gd_spinner_kind;

Spinner *GD_MakeIntSpinner(int32_t *variable, int32_t min, int32_t max);
Spinner *GD_MakeFloatSpinner(float *variable, float min, float max);

// Columns the longest number of the range takes.
int GD_SpinNumberWidth(const Spinner *spinner);
