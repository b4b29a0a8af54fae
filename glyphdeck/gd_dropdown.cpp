/*
 * Shows the current value on one line and, on Enter or a left click, opens a pop-up window with a
 * button for each value. open_popup ties every button to a heap record naming the window, the list
 * and the index. choose_entry reads that record to store the index, raise "changed" and dismiss
 * the window, while the pop-up's key and click hooks dismiss it without a choice.
 */
#include "glyphdeck/gd_dropdown.h"

#include "glyphdeck/gd_button.h"
#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_window.h"

#include <cstring>

namespace {

// The lowest row the pop-up's last entry may take.
constexpr int POPUP_LAST_ROW = 22;

// The caller's variable may hold any number, so an index outside the values shows a placeholder
// instead of reading past the array.
const char *shown_text(const Dropdown *list) {
    const int32_t i = *list->variable;
    return i >= 0 && i < list->num_values ? list->values[i] : "???";
}

void dropdown_measure(Widget *widget) {
    auto *list = static_cast<Dropdown *>(widget);
    int width = 0;
    for (int32_t i = 0; i < list->num_values; ++i) {
        const int n = static_cast<int>(std::strlen(list->values[i]));
        if (n > width) {
            width = n;
        }
    }
    widget->w = width;
    widget->h = 1;
}

void dropdown_draw(Widget *widget) {
    auto *list = static_cast<Dropdown *>(widget);
    GD_TintBackground(widget);
    const char *text = shown_text(list);
    GD_PrintClipped(text);
    for (int i = static_cast<int>(std::strlen(text)); i < widget->w; ++i) {
        GD_PrintClipped(" ");
    }
}

void choose_entry(Widget *, void *data) {
    const auto *entry = static_cast<DropdownEntry *>(data);
    Window *window = entry->window;
    Dropdown *list = entry->list;
    *list->variable = entry->index;
    // Raised after the store, so handlers read the new index.
    GD_Raise(list, "changed");
    // Closing frees the entry records, this one included.
    GD_DismissWindow(window);
}

void free_entry(Widget *, void *data) {
    delete static_cast<DropdownEntry *>(data);
}

int popup_key(Window *window, int key, void *) {
    if (key == KEY_ESC) {
        GD_DismissWindow(window);
        return 1;
    }
    return 0;
}

int popup_click(Window *window, int x, int y, int, void *) {
    // Both far ends count as inside: the column just right of the content
    // and the row just below it.
    if (x < window->x || x > window->x + window->w || y < window->y || y > window->y + window->h) {
        GD_DismissWindow(window);
        return 1;
    }
    return 0;
}

void open_popup(Dropdown *list) {
    Window *window = GD_OpenWindow(nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        GD_PutAction(window, slot, nullptr);
    }
    const int32_t n = list->num_values;
    const int32_t i = *list->variable;
    // Aims to lay the current entry over the list, counting entry k at row y + 1 + k: list->y 10
    // with index 3 gives 6. An index out of range centres the entries instead. Near the bottom the
    // window moves up: list->y 20 with index 0 of 5 gives 19, then 17, so the last entry lands on
    // row 22.
    int y = i >= 0 && i < n ? list->y - i - 1 : list->y - n / 2 - 1;
    if (y <= 0) {
        y = 1;
    } else if (y + n > POPUP_LAST_ROW) {
        y = POPUP_LAST_ROW - n;
    }
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, list->x - 2, y);
    for (int32_t k = 0; k < n; ++k) {
        Button *button = GD_MakeButton(list->values[k]);
        GD_Append(window, button);
        auto *entry = new DropdownEntry{window, list, k};
        GD_Connect(button, "pressed", choose_entry, entry);
        // The window's "closed" signal owns the freeing, one handler for each record, so records
        // go whether or not a choice was made. The button's handler must not delete its record as
        // well.
        GD_Connect(window, "closed", free_entry, entry);
        if (k == i) {
            GD_FocusWidget(window, button);
        }
    }
    GD_HookWindowKeys(window, popup_key, nullptr);
    GD_HookWindowClicks(window, popup_click, nullptr);
}

int dropdown_key(Widget *widget, int key) {
    if (key == KEY_ENTER) {
        open_popup(static_cast<Dropdown *>(widget));
        return 1;
    }
    return 0;
}

void dropdown_destroy(Widget *) {}

int dropdown_mouse(Widget *widget, int, int, int code) {
    if (code == GD_CLICK_LEFT) {
        open_popup(static_cast<Dropdown *>(widget));
        return 1;
    }
    return 0;
}

} // namespace

const WidgetKind gd_dropdown_kind = {
    GD_FocusAlways,   dropdown_measure, dropdown_draw, dropdown_key,
    dropdown_destroy, dropdown_mouse,   nullptr,       nullptr,
};

// Keeps both pointers without copying, so the variable and the strings must outlive the list. A
// negative count becomes 0.
Dropdown *GD_MakeDropdown(int32_t *variable, const char *const *values, int32_t num_values) {
    auto *list = new Dropdown;
    GD_WidgetSetup(list, &gd_dropdown_kind);
    list->variable = variable;
    list->values = values;
    list->num_values = num_values < 0 ? 0 : num_values;
    return list;
}
