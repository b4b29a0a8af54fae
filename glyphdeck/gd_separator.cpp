/*
 * Draws a rule that joins both sides of the frame, with a heading printed over its start if there
 * is one. The optional label decides this: measuring reserves room for it, drawing prints it, and
 * relabelling sets or removes it.
 */
#include "glyphdeck/gd_separator.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_video.h"

namespace {

void separator_measure(Widget *widget) {
    auto *separator = static_cast<Separator *>(widget);
    // The 2 columns are the blanks drawn around the heading.
    widget->w = separator->label ? static_cast<int>(separator->label->size()) + 2 : 0;
    widget->h = 1;
}

void separator_draw(Widget *widget) {
    auto *separator = static_cast<Separator *>(widget);
    // The content starts two columns inside the frame, so this reaches from
    // one side of the frame to the other and joins it.
    GD_PaintRule(widget->x - 2, widget->y, widget->w + 4);
    // The heading comes after the rule, which would otherwise overwrite it.
    if (separator->label) {
        GD_SetCursor(widget->x, widget->y);
        GD_SetInk(PAL_BRIGHT_GREEN);
        GD_PrintClipped(" ");
        GD_PrintClipped(separator->label->c_str());
        GD_PrintClipped(" ");
    }
}

void separator_destroy(Widget *widget) {
    static_cast<Separator *>(widget)->label.reset();
}

} // namespace

const WidgetKind gd_separator_kind = {
    GD_FocusNever,     separator_measure, separator_draw, nullptr,
    separator_destroy, nullptr,           nullptr,        nullptr,
};

Separator *GD_MakeSeparator(const char *text) {
    auto *separator = new Separator;
    GD_WidgetSetup(separator, &gd_separator_kind);
    GD_RelabelSeparator(separator, text);
    return separator;
}

// Null removes the heading, while an empty text still counts as one and leaves two blanks in the
// rule.
void GD_RelabelSeparator(Separator *separator, const char *text) {
    if (text != nullptr) {
        separator->label = text;
    } else {
        separator->label.reset();
    }
}
