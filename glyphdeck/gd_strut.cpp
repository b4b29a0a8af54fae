/*
 * Makes an invisible widget whose measuring step reports a stored width and height as its own
 * size, while it draws nothing, answers 0 to keys and has nothing of its own to release.
 */
#include "glyphdeck/gd_strut.h"

namespace {

void strut_measure(Widget *widget) {
    auto *strut = static_cast<Strut *>(widget);
    widget->w = strut->strut_w;
    widget->h = strut->strut_h;
}

void strut_draw(Widget *) {}

int strut_key(Widget *, int) {
    return 0;
}

void strut_destroy(Widget *) {}

} // namespace

const WidgetKind gd_strut_kind = {
    GD_FocusNever, strut_measure, strut_draw, strut_key, strut_destroy, nullptr, nullptr, nullptr,
};

Strut *GD_MakeStrut(int width, int height) {
    auto *strut = new Strut;
    GD_WidgetSetup(strut, &gd_strut_kind);
    strut->strut_w = width;
    strut->strut_h = height;
    return strut;
}
