// The label: one or more lines of UTF-8 text.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <string>
#include <vector>

struct Label : Widget {
    std::string content;             // the text, each line break replaced by a terminator
    std::vector<const char *> lines; // start of each line within content
    int text_width = 0;              // longest line, in characters
    int line_count = 0;
    int ink = -1;   // foreground, or -1 for the current one
    int paper = -1; // background, or -1 for the current one
};

extern const WidgetKind gd_label_kind;

Label *GD_MakeLabel(const char *text);
void GD_Relabel(Label *label, const char *text);
void GD_SetLabelInk(Label *label, int colour);
