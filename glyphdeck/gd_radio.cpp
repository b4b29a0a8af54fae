/*
 * Draws and drives one choice of a group whose shared state is a single integer variable. Key and
 * mouse handlers both end in select, which stores the button's value there, while drawing compares
 * the two afresh, so no button keeps a selected flag of its own.
 */
#include "glyphdeck/gd_radio.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_video.h"

namespace {

void radio_measure(Widget *widget) {
    widget->w = static_cast<int>(static_cast<RadioButton *>(widget)->label.size()) + 5;
    widget->h = 1;
}

void radio_draw(Widget *widget) {
    auto *radio = static_cast<RadioButton *>(widget);
    GD_PaintMark(*radio->variable == radio->value);
    GD_TintBackground(widget);
    GD_PrintClipped(radio->label.c_str());
    // The last column is left as it was.
    for (int i = static_cast<int>(radio->label.size()); i < widget->w - 5; ++i) {
        GD_PrintClipped(" ");
    }
}

// The variable is written before the event is raised, so a handler reads the new choice. Choosing
// the selected button again raises nothing.
void select(RadioButton *radio) {
    if (*radio->variable != radio->value) {
        *radio->variable = radio->value;
        GD_Raise(radio, "selected");
    }
}

int radio_key(Widget *widget, int key) {
    if (key == KEY_SPACE || key == KEY_ENTER) {
        select(static_cast<RadioButton *>(widget));
        return 1;
    }
    return 0;
}

void radio_destroy(Widget *widget) {
    static_cast<RadioButton *>(widget)->label.clear();
}

int radio_mouse(Widget *widget, int, int, int code) {
    if (code == GD_CLICK_LEFT) {
        select(static_cast<RadioButton *>(widget));
        return 1;
    }
    return 0;
}

} // namespace

const WidgetKind gd_radio_kind = {
    GD_FocusAlways, radio_measure, radio_draw, radio_key,
    radio_destroy,  radio_mouse,   nullptr,    nullptr,
};

RadioButton *GD_MakeRadioButton(const char *label, int32_t *variable, int32_t value) {
    auto *radio = new RadioButton;
    GD_WidgetSetup(radio, &gd_radio_kind);
    // A null label becomes an empty one, which measures 5 columns wide.
    radio->label = label != nullptr ? label : "";
    radio->variable = variable;
    radio->value = value;
    return radio;
}
