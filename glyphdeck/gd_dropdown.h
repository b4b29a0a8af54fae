// The drop-down list: shows one entry of a fixed list of texts and edits the
// index of the chosen entry; a pop-up window over the list offers them all.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstdint>

struct Window;

struct Dropdown : Widget {
    int32_t *variable = nullptr;         // index of the chosen entry, owned by the caller
    const char *const *values = nullptr; // the entries, owned by the caller
    int32_t num_values = 0;
};

// One entry of an open pop-up; freed when the pop-up closes.
struct DropdownEntry {
    Window *window;
    Dropdown *list;
    int32_t index;
};

extern const WidgetKind gd_dropdown_kind;

Dropdown *GD_MakeDropdown(int32_t *variable, const char *const *values, int32_t num_values);
