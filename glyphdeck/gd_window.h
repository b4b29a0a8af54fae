// Windows: framed, titled tables placed by an anchor, with up to three
// key-labelled actions along the bottom; the window stack; the desktop.
#pragma once

#include "glyphdeck/gd_table.h"

#include <optional>
#include <string>

enum : int { ANCHOR_TOP = 0, ANCHOR_VCENTRE = 1, ANCHOR_BOTTOM = 2 };
enum : int { ANCHOR_LEFT = 0, ANCHOR_HCENTRE = 1, ANCHOR_RIGHT = 2 };

constexpr int GD_MAX_WINDOWS = 128;

struct Window;

struct WindowAction : Widget {
    std::string label;
    int hotkey = 0;
};

using GD_KeyListener = int (*)(Window *window, int key, void *data);
using GD_ClickListener = int (*)(Window *window, int x, int y, int code, void *data);

// A window is a table (its x, y, w, h are those of the content grid) with
// these fields after it.
struct Window : Table {
    std::optional<std::string> title_text;
    int vert_anchor = ANCHOR_VCENTRE;
    int horiz_anchor = ANCHOR_HCENTRE;
    int anchor_x = 40;
    int anchor_y = 12;
    WindowAction *action_slots[3] = {nullptr, nullptr, nullptr}; // left, centre, right
    GD_KeyListener on_any_key = nullptr;
    void *on_any_key_data = nullptr;
    GD_ClickListener on_any_click = nullptr;
    void *on_any_click_data = nullptr;
    int frame_x = 0;
    int frame_y = 0;
    int frame_w = 0;
    int frame_h = 0;
    const char *help_page = nullptr; // not owned
    // Tells this window from a later one opened at the same address: set
    // when it opens, from a count of all windows opened.
    unsigned serial = 0;
};

extern const WidgetKind gd_window_action_kind;

Window *GD_OpenWindow(const char *title);
void GD_DismissWindow(Window *window);
void GD_PutAction(Window *window, int slot, WindowAction *action);
void GD_AnchorWindow(Window *window, int horiz_anchor, int vert_anchor, int x, int y);
void GD_HookWindowKeys(Window *window, GD_KeyListener listener, void *data);
void GD_HookWindowClicks(Window *window, GD_ClickListener listener, void *data);
void GD_SetHelpPage(Window *window, const char *address);
// Opens the window's help page through the back end; shows its address in a
// message box where no browser could be reached, and always in a terminal.
void GD_OpenHelpPage(Window *window);
Window *GD_ShowMessage(const char *title, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void GD_PlaceWindow(Window *window);
void GD_PaintWindow(Window *window);
int GD_WindowInput(Window *window, int key);

WindowAction *GD_MakeAction(int key, const char *label);
WindowAction *GD_MakeCloseAction(Window *window);
WindowAction *GD_MakeAbortAction(Window *window);
WindowAction *GD_MakeSelectAction(Window *window);

void GD_SetScreenTitle(const char *text);
void GD_PushWindow(Window *window);
void GD_PullWindow(Window *window);
Window *GD_TopWindow();
// Number of windows on the stack, and the window at a position from the
// bottom (0) upwards; none past the top.
int GD_WindowCount();
Window *GD_WindowAt(int index);
// Paints the desktop and every window, and presents the screen with the
// text cursor on the top window's focused widget.
void GD_PaintDesktop();
// Presents the screen as the last painting left it, the cursor where that
// painting put it: for a loop that has nothing new to paint.
void GD_PresentDesktop();
void GD_DesktopInput(int key);
