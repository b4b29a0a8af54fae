// The widget base: the record every widget begins with, the table of
// operations of a widget kind, named signals, focus, alignment and hover.
#pragma once

#include <string>
#include <vector>

struct Widget;

using GD_SignalCallback = void (*)(Widget *widget, void *data);

// The operations shared by all widgets of one kind. measure, draw and
// destroy are required; any other slot may be empty.
struct WidgetKind {
    int (*is_selectable)(Widget *widget);
    void (*measure)(Widget *widget);
    void (*draw)(Widget *widget);
    int (*on_key)(Widget *widget, int key);
    void (*destroy)(Widget *widget);
    int (*on_mouse)(Widget *widget, int x, int y, int code);
    void (*arrange)(Widget *widget);
    void (*on_focus)(Widget *widget, int focused);
};

struct SignalHook {
    std::string signal_name;
    GD_SignalCallback notify;
    void *notify_data;
};

// Connections of one widget. Shared by the widget and any emission in
// progress, so that a callback may destroy the widget that raised it.
struct SignalTable {
    int use_count = 1;
    bool owner_gone = false; // the widget was destroyed during an emission
    std::vector<SignalHook> entries;
};

enum : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

// The base of every widget record; each kind's record derives from it and
// adds its own fields. Records are created by the kinds' constructors and
// freed by GD_Dispose.
struct Widget {
    const WidgetKind *widget_kind = nullptr;
    SignalTable *signals = nullptr;
    int shown = 1;
    int halign = ALIGN_LEFT;
    int has_focus = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    Widget *parent = nullptr;

    Widget() = default;
    Widget(const Widget &) = delete;
    Widget &operator=(const Widget &) = delete;
    // Lets GD_Dispose free a record of any kind through its base.
    virtual ~Widget() = default;
};

int GD_FocusAlways(Widget *widget);
int GD_FocusNever(Widget *widget);

void GD_WidgetSetup(Widget *widget, const WidgetKind *kind);
void GD_Connect(Widget *widget, const char *signal_name, GD_SignalCallback callback, void *data);
void GD_Raise(Widget *widget, const char *signal_name);
void GD_Measure(Widget *widget);
void GD_Paint(Widget *widget);
void GD_Dispose(Widget *widget);
int GD_OfferKey(Widget *widget, int key);
int GD_OfferClick(Widget *widget, int x, int y, int code);
void GD_SetFocusFlag(Widget *widget, int focused);
void GD_AlignWidget(Widget *widget, int alignment);
void GD_Arrange(Widget *widget);
int GD_CanFocus(Widget *widget);
// 1 when the pointer is over the widget and the widget lies inside the root
// set with GD_SetPointerRoot (the top window): covered widgets are never
// under the pointer.
int GD_PointerOver(Widget *widget);
void GD_SetPointerRoot(const Widget *root);
void GD_TintBackground(Widget *widget);
