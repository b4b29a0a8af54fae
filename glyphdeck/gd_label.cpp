/*
 * Holds its own copy of a text, cut into lines in place, and draws them aligned and padded with
 * spaces. GD_Relabel works out the line starts and the size, label_measure reports that size, and
 * label_draw fills whatever width the widget then has.
 */
#include "glyphdeck/gd_label.h"

#include "glyphdeck/gd_draw.h"

namespace {

void label_measure(Widget *widget) {
    auto *label = static_cast<Label *>(widget);
    widget->w = label->text_width;
    widget->h = label->line_count;
}

// A count of zero or less prints nothing, so a widget narrower than its text needs no special
// case.
void pad(int count) {
    for (int i = 0; i < count; ++i) {
        GD_PrintClipped(" ");
    }
}

void label_draw(Widget *widget) {
    auto *label = static_cast<Label *>(widget);
    if (label->paper >= 0) {
        GD_SetPaper(label->paper, 0);
    }
    if (label->ink >= 0) {
        GD_SetInk(label->ink);
    }
    for (int i = 0; i < label->line_count; ++i) {
        GD_SetCursor(widget->x, widget->y + i);
        const char *line = label->lines[i];
        const int length = UTF8_Count(line);
        int lead = 0;
        if (widget->halign == ALIGN_CENTRE) {
            lead = (label->text_width - length) / 2;
        } else if (widget->halign == ALIGN_RIGHT) {
            lead = label->text_width - length;
        }
        // Lines align within the longest line, and the rest of the widget is filled after them.
        // Centred, with text_width 10, length 5 and w 12, this pads 2 before and 5 after.
        pad(lead);
        GD_PrintUTF8Clipped(line);
        pad(widget->w - lead - length);
    }
}

void label_destroy(Widget *widget) {
    auto *label = static_cast<Label *>(widget);
    label->lines.clear();
    label->content.clear();
}

} // namespace

const WidgetKind gd_label_kind = {
    GD_FocusNever, label_measure, label_draw, nullptr, label_destroy, nullptr, nullptr, nullptr,
};

Label *GD_MakeLabel(const char *text) {
    auto *label = new Label;
    GD_WidgetSetup(label, &gd_label_kind);
    label->ink = -1;
    label->paper = -1;
    GD_Relabel(label, text);
    return label;
}

// The content must not change once the line starts are taken, since they point into it. "a", a
// line break and "bc" give two lines and width 2.
void GD_Relabel(Label *label, const char *text) {
    label->lines.clear();
    label->content = text != nullptr ? text : "";
    label->line_count = 1;
    for (char c : label->content) {
        if (c == '\n') {
            ++label->line_count;
        }
    }
    label->lines.reserve(label->line_count);
    char *start = label->content.data();
    label->lines.push_back(start);
    for (char &c : label->content) {
        if (c == '\n') {
            c = '\0';
            // After a final line break this points at the string's own terminator, giving an empty
            // last line.
            label->lines.push_back(&c + 1);
        }
    }
    label->text_width = 0;
    for (const char *line : label->lines) {
        const int n = UTF8_Count(line);
        if (n > label->text_width) {
            label->text_width = n;
        }
    }
}

void GD_SetLabelInk(Label *label, int colour) {
    label->ink = colour;
}
