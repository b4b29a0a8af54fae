// The check box: a one-line widget that flips an integer variable of the
// caller between set and clear.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstdint>
#include <string>

struct CheckBox : Widget {
    std::string label;           // single-byte text, copied at creation
    int32_t *variable = nullptr; // owned by the caller
    int32_t inverted = 0;        // 1: checked while the variable is zero
};

extern const WidgetKind gd_checkbox_kind;

CheckBox *GD_MakeCheckBox(const char *label, int32_t *variable);
// A box for a setting stored in the negative sense.
CheckBox *GD_MakeInvertedCheckBox(const char *label, int32_t *variable);
