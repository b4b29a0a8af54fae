/*
 * Shows a label on one row and raises "pressed" on Enter or a left click. The functions reach the
 * widget layer through the table gd_button_kind, which GD_MakeButton attaches to each new button.
 */
#include "glyphdeck/gd_button.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"

namespace {

void button_measure(Widget *widget) {
    widget->w = static_cast<int>(static_cast<Button *>(widget)->label.size());
    widget->h = 1;
}

void button_draw(Widget *widget) {
    auto *button = static_cast<Button *>(widget);
    GD_TintBackground(widget);
    GD_PrintClipped(button->label.c_str());
    // Blanks fill the rest of a widget wider than its label: "OK" at width 5 gets three.
    for (int i = static_cast<int>(button->label.size()); i < widget->w; ++i) {
        GD_PrintClipped(" ");
    }
}

int button_key(Widget *widget, int key) {
    if (key == KEY_ENTER) {
        GD_Raise(widget, "pressed");
        return 1;
    }
    return 0;
}

void button_destroy(Widget *widget) {
    static_cast<Button *>(widget)->label.clear();
}

int button_mouse(Widget *widget, int, int, int code) {
    if (code == GD_CLICK_LEFT) {
        GD_Raise(widget, "pressed");
        return 1;
    }
    return 0;
}

} // namespace

const WidgetKind gd_button_kind = {
    GD_FocusAlways, button_measure, button_draw, button_key,
    button_destroy, button_mouse,   nullptr,     nullptr,
};

Button *GD_MakeButton(const char *text) {
    auto *button = new Button;
    GD_WidgetSetup(button, &gd_button_kind);
    button->label = text != nullptr ? text : "";
    return button;
}

Button *GD_MakeCallbackButton(const char *text, GD_SignalCallback callback, void *data) {
    Button *button = GD_MakeButton(text);
    if (callback != nullptr) {
        GD_Connect(button, "pressed", callback, data);
    }
    return button;
}

// Changes the text alone; w keeps its value until button_measure runs again.
void GD_RelabelButton(Button *button, const char *text) {
    button->label = text != nullptr ? text : "";
}
