// The scroll pane: a fixed-size view onto a larger widget, with scroll bars,
// wheel scrolling and a table selection kept in view.
#pragma once

#include "glyphdeck/gd_widget.h"

struct ScrollPane : Widget {
    int view_w = 0;
    int view_h = 0;
    int scroll_x = 0;
    int scroll_y = 0;
    int fit_w = 0; // 1: the view's width follows the content's at every measuring
    int fit_h = 0;
    Widget *content_widget = nullptr; // owned; its parent is the pane
};

extern const WidgetKind gd_scrollpane_kind;

// A width or height of 0 or less makes the view follow the content.
ScrollPane *GD_MakeScrollPane(int width, int height, Widget *widget);
