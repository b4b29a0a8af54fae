/*
 * Draws a mark and a label for an integer the caller owns and flips it on Space, Enter or a left
 * click. The box holds no state of its own: each drawing reads the variable afresh.
 */
#include "glyphdeck/gd_checkbox.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_video.h"

namespace {

bool is_checked(const CheckBox *box) {
    // Differs from the plain test when inverted is set: variable 0 with inverted 1 compares false
    // with true and shows as checked.
    return (*box->variable != 0) != (box->inverted != 0);
}

void checkbox_measure(Widget *widget) {
    // Four cells for the mark and one blank after the label: "Beep" measures 9, and drawing pads
    // its 4 characters to 5.
    widget->w = static_cast<int>(static_cast<CheckBox *>(widget)->label.size()) + 5;
    widget->h = 1;
}

void checkbox_draw(Widget *widget) {
    auto *box = static_cast<CheckBox *>(widget);
    GD_PaintMark(is_checked(box));
    GD_TintBackground(widget);
    GD_PrintClipped(box->label.c_str());
    for (int i = static_cast<int>(box->label.size()); i < widget->w - 4; ++i) {
        GD_PrintClipped(" ");
    }
}

void toggle(CheckBox *box) {
    *box->variable = *box->variable == 0 ? 1 : 0;
    // Raised after the store, so handlers read the new value.
    GD_Raise(box, "changed");
}

int checkbox_key(Widget *widget, int key) {
    if (key == KEY_SPACE || key == KEY_ENTER) {
        toggle(static_cast<CheckBox *>(widget));
        return 1;
    }
    return 0;
}

void checkbox_destroy(Widget *widget) {
    static_cast<CheckBox *>(widget)->label.clear();
}

int checkbox_mouse(Widget *widget, int, int, int code) {
    if (code == GD_CLICK_LEFT) {
        toggle(static_cast<CheckBox *>(widget));
        return 1;
    }
    return 0;
}

CheckBox *make_box(const char *label, int32_t *variable, int32_t inverted) {
    auto *box = new CheckBox;
    GD_WidgetSetup(box, &gd_checkbox_kind);
    box->label = label != nullptr ? label : "";
    box->variable = variable;
    box->inverted = inverted;
    return box;
}

} // namespace

const WidgetKind gd_checkbox_kind = {
    GD_FocusAlways,   checkbox_measure, checkbox_draw, checkbox_key,
    checkbox_destroy, checkbox_mouse,   nullptr,       nullptr,
};

CheckBox *GD_MakeCheckBox(const char *label, int32_t *variable) {
    return make_box(label, variable, 0);
}

CheckBox *GD_MakeInvertedCheckBox(const char *label, int32_t *variable) {
    return make_box(label, variable, 1);
}
