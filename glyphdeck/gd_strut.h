// The strut: an invisible widget that only claims space.
#pragma once

#include "glyphdeck/gd_widget.h"

struct Strut : Widget {
    int strut_w = 0;
    int strut_h = 0;
};

extern const WidgetKind gd_strut_kind;

Strut *GD_MakeStrut(int width, int height);
