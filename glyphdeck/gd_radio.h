// The radio button: stores its own value into an integer variable that the
// buttons of one group share. The group is the set of buttons on one variable.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstdint>
#include <string>

struct RadioButton : Widget {
    std::string label;           // single-byte text, copied at creation
    int32_t *variable = nullptr; // owned by the caller, shared by the group
    int32_t value = 0;           // stored when the button is selected
};

extern const WidgetKind gd_radio_kind;

RadioButton *GD_MakeRadioButton(const char *label, int32_t *variable, int32_t value);
