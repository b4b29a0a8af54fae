/*
 * Sends the operations on a widget through the table of its kind and runs its named signals. The
 * required slots are called directly, while an empty optional slot counts as not handled.
 * GD_WidgetSetup gives a record its signal table, GD_Connect fills it, GD_Raise runs the matching
 * callbacks and GD_Dispose ends the widget. The table is counted apart from the widget, so it can
 * outlive it while a signal is still running.
 */
#include "glyphdeck/gd_widget.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_video.h"

#include <cstring>

namespace {
// The root of the widgets the pointer may be over: the top window, told by
// the window stack whenever it changes.
const Widget *pointer_root = nullptr;
} // namespace

// The root is compared by address and not read through, but it must be changed when that window
// goes.
void GD_SetPointerRoot(const Widget *root) {
    pointer_root = root;
}

int GD_FocusAlways(Widget *) {
    return 1;
}

int GD_FocusNever(Widget *) {
    return 0;
}

// Call it once on a fresh record: it allocates a new table, whose first use_count is the widget's
// own share.
void GD_WidgetSetup(Widget *widget, const WidgetKind *kind) {
    widget->widget_kind = kind;
    widget->signals = new SignalTable;
    widget->parent = nullptr;
    widget->has_focus = 0;
    widget->shown = 1;
    widget->halign = ALIGN_LEFT;
}

void GD_Connect(Widget *widget, const char *signal_name, GD_SignalCallback callback, void *data) {
    widget->signals->entries.push_back(SignalHook{signal_name, callback, data});
}

void GD_Raise(Widget *widget, const char *signal_name) {
    SignalTable *table = widget->signals;
    // The emission's own share: the count goes from 1 to 2, a GD_Dispose in a callback brings it
    // back to 1, and the end of the loop deletes the table at 0.
    ++table->use_count;
    // The entry count is read afresh on every step: a callback may connect
    // more. Once a callback has destroyed the widget (only this emission
    // still holds the table), no further callbacks run for it.
    for (size_t i = 0; i < table->entries.size(); ++i) {
        const SignalHook &hook = table->entries[i];
        if (hook.signal_name != signal_name) {
            continue;
        }
        // Copied out before the call: a callback that connects another signal may make the vector
        // move its entries, which would leave hook dangling.
        const GD_SignalCallback notify = hook.notify;
        void *const data = hook.notify_data;
        if (notify != nullptr) {
            notify(widget, data);
        }
        // From here on the widget may be freed, so the loop reads nothing but the table.
        if (table->owner_gone) {
            break;
        }
    }
    if (--table->use_count == 0) {
        delete table;
    }
}

void GD_Measure(Widget *widget) {
    widget->widget_kind->measure(widget);
}

// Colours set by the kind's draw end with it, so a tint does not spread to the next widget
// painted.
void GD_Paint(Widget *widget) {
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetCursor(widget->x, widget->y);
    if (widget->has_focus) {
        GD_MarkFocus(widget->x, widget->y);
    }
    widget->widget_kind->draw(widget);
    GD_LoadColours(&saved);
}

void GD_Dispose(Widget *widget) {
    if (widget == nullptr) {
        return;
    }
    // The kind's destroy runs while the record and its signals are still whole. Nothing here takes
    // the widget out of the window stack; GD_DismissWindow does that beforehand.
    SignalTable *table = widget->signals;
    widget->widget_kind->destroy(widget);
    table->owner_gone = true;
    if (--table->use_count == 0) {
        delete table;
    }
    widget->signals = nullptr;
    delete widget;
}

int GD_OfferKey(Widget *widget, int key) {
    if (widget->widget_kind->on_key == nullptr) {
        return 0;
    }
    return widget->widget_kind->on_key(widget, key);
}

int GD_OfferClick(Widget *widget, int x, int y, int code) {
    if (widget->widget_kind->on_mouse == nullptr) {
        return 0;
    }
    return widget->widget_kind->on_mouse(widget, x, y, code);
}

void GD_SetFocusFlag(Widget *widget, int focused) {
    // Setting the flag it already has does not call on_focus again.
    if (widget == nullptr || widget->has_focus == focused) {
        return;
    }
    widget->has_focus = focused;
    if (widget->widget_kind->on_focus != nullptr) {
        // Comes last, since the callback may lead to the widget being destroyed.
        widget->widget_kind->on_focus(widget, focused);
    }
}

void GD_AlignWidget(Widget *widget, int alignment) {
    widget->halign = alignment;
}

void GD_Arrange(Widget *widget) {
    if (widget->widget_kind->arrange != nullptr) {
        widget->widget_kind->arrange(widget);
    }
}

int GD_CanFocus(Widget *widget) {
    if (widget->widget_kind->is_selectable == nullptr) {
        return 0;
    }
    return widget->widget_kind->is_selectable(widget);
}

int GD_PointerOver(Widget *widget) {
    if (widget == nullptr) {
        return 0;
    }
    const Widget *active = pointer_root;
    if (active == nullptr) {
        return 0;
    }
    // Climbs the parents until it meets the root; running out of them means the widget belongs to
    // another window.
    const Widget *w = widget;
    while (w != nullptr && w != active) {
        w = w->parent;
    }
    if (w == nullptr) {
        return 0;
    }
    int px, py;
    GD_PointerCell(&px, &py);
    // The right and bottom edges are exclusive: x = 10, w = 5 covers columns 10 to 14.
    return px >= widget->x && px < widget->x + widget->w && py >= widget->y &&
                   py < widget->y + widget->h
               ? 1
               : 0;
}

// Focus goes before hover; with neither, the paper stays as the caller set it.
void GD_TintBackground(Widget *widget) {
    if (widget->has_focus) {
        GD_SetPaper(PAL_GREY, 0);
    } else if (GD_PointerOver(widget)) {
        GD_SetPaper(PAL_CYAN, 0);
    }
}
