// The separator: a horizontal rule across the window, with an optional
// heading.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <optional>
#include <string>

struct Separator : Widget {
    std::optional<std::string> label; // single-byte text, or none
};

extern const WidgetKind gd_separator_kind;

Separator *GD_MakeSeparator(const char *text);
void GD_RelabelSeparator(Separator *separator, const char *text);
