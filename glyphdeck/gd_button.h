// The button: a one-line selectable text that raises "pressed".
#pragma once

#include "glyphdeck/gd_widget.h"

#include <string>

struct Button : Widget {
    std::string label; // single-byte text
};

extern const WidgetKind gd_button_kind;

Button *GD_MakeButton(const char *text);
Button *GD_MakeCallbackButton(const char *text, GD_SignalCallback callback, void *data);
void GD_RelabelButton(Button *button, const char *text);
