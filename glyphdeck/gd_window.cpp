/*
 * Keeps the stack of open windows, lays them out, paints them and shares out input among their
 * parts. A window is a table of widgets with a frame around it and up to three actions on its
 * bottom row. GD_OpenWindow builds one and pushes it; GD_PaintDesktop then paints the stack from
 * the bottom up and presents the screen. Input to a window goes to its listener, then its
 * contents, then its actions. Callbacks may close windows along the way, so the input path checks
 * a serial number before it touches the window again.
 */
#include "glyphdeck/gd_window.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_label.h"
#include "glyphdeck/gd_separator.h"
#include "glyphdeck/gd_video.h"

#include <cstdarg>
#include <cstring>

namespace {

// Ordered from bottom to top; the entry at window_count - 1 has the focus and is the pointer root.
Window *window_stack[GD_MAX_WINDOWS];
int window_count = 0;
std::optional<std::string> desktop_title;
// Where the last painting left the focus, for the presents until the next.
GD_FocusPlace painted_focus;

// Moves just A-Z, so other key codes pass through unchanged.
int lower_key(int key) {
    return key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
}

void action_measure(Widget *widget) {
    auto *action = static_cast<WindowAction *>(widget);
    char name[10];
    GD_KeyName(action->hotkey, name, sizeof name);
    // The 3 stands for the blank before the name, the "=" and the blank after the label. It must
    // agree with what action_draw prints: the label "Close" with a three-letter key name takes 5 +
    // 3 + 3 = 11 cells.
    widget->w = static_cast<int>(action->label.size() + std::strlen(name) + 3);
    widget->h = 1;
}

void action_draw(Widget *widget) {
    auto *action = static_cast<WindowAction *>(widget);
    char name[10];
    GD_KeyName(action->hotkey, name, sizeof name);
    if (GD_PointerOver(widget)) {
        GD_SetPaper(PAL_BLACK, 0);
    }
    GD_PrintClipped(" ");
    GD_SetInk(PAL_BRIGHT_GREEN);
    GD_PrintClipped(name);
    GD_SetInk(PAL_BRIGHT_CYAN);
    GD_PrintClipped("=");
    GD_SetInk(PAL_BRIGHT_WHITE);
    GD_PrintClipped(action->label.c_str());
    GD_PrintClipped(" ");
}

int action_key(Widget *widget, int key) {
    auto *action = static_cast<WindowAction *>(widget);
    // Both sides are lowered, so a letter hotkey works with or without Shift.
    if (lower_key(key) == lower_key(action->hotkey)) {
        GD_Raise(widget, "pressed");
        // The callback may have freed the action, so nothing of it is read after the signal.
        return 1;
    }
    return 0;
}

void action_destroy(Widget *widget) {
    static_cast<WindowAction *>(widget)->label.clear();
}

int action_mouse(Widget *widget, int, int, int code) {
    if (code == GD_CLICK_LEFT) {
        GD_Raise(widget, "pressed");
        return 1;
    }
    return 0;
}

void close_window(Widget *, void *data) {
    // This frees the action whose signal is still running; GD_Raise holds a share of the signal
    // table for that case.
    GD_DismissWindow(static_cast<Window *>(data));
}

void select_in_window(Widget *, void *data) {
    // Offers Enter to the contents directly. Through GD_WindowInput an Enter that no widget takes
    // would come back to this action and recurse without end.
    GD_OfferKey(static_cast<Window *>(data), KEY_ENTER);
}

// Unlike GD_PointerOver it takes the cell from the caller and does not ask whether the window is
// on top.
bool pointer_inside(const Widget *w, int px, int py) {
    return px >= w->x && px < w->x + w->w && py >= w->y && py < w->y + w->h;
}

} // namespace

const WidgetKind gd_window_action_kind = {
    GD_FocusAlways, action_measure, action_draw, action_key,
    action_destroy, action_mouse,   nullptr,     nullptr,
};

// The new action has no parent or place yet; GD_PutAction hands it to a window, which then frees
// it.
WindowAction *GD_MakeAction(int key, const char *label) {
    auto *action = new WindowAction;
    GD_WidgetSetup(action, &gd_window_action_kind);
    action->label = label != nullptr ? label : "";
    action->hotkey = key;
    return action;
}

// The window is passed as callback data, so the action must not outlive it; in one of its own
// slots it does not.
WindowAction *GD_MakeCloseAction(Window *window) {
    WindowAction *action = GD_MakeAction(KEY_ESC, "Close");
    GD_Connect(action, "pressed", close_window, window);
    return action;
}

WindowAction *GD_MakeAbortAction(Window *window) {
    WindowAction *action = GD_MakeAction(KEY_ESC, "Abort");
    GD_Connect(action, "pressed", close_window, window);
    return action;
}

// Lets a click on the action do what Enter does in the contents.
WindowAction *GD_MakeSelectAction(Window *window) {
    WindowAction *action = GD_MakeAction(KEY_ENTER, "Select");
    GD_Connect(action, "pressed", select_in_window, window);
    return action;
}

namespace {
unsigned windows_opened = 0;

// Callbacks run while a window handles input may close it (and open
// others, perhaps at the same address): whether it is still the open window
// it was when the input arrived.
bool still_open(const Window *window, unsigned serial) {
    // The pointer is looked up by address first and read through only when found, since it may be
    // stale. If window 7 was closed and window 8 now lies at its address, the serials differ and
    // the answer is false.
    for (int i = 0; i < window_count; ++i) {
        if (window_stack[i] == window) {
            return window_stack[i]->serial == serial;
        }
    }
    return false;
}
} // namespace

Window *GD_OpenWindow(const char *title) {
    auto *window = new Window;
    // Numbers start at 1 and are not handed back when a window closes, which is what still_open
    // relies on.
    window->serial = ++windows_opened;
    GD_TableSetup(window, 1);
    if (title != nullptr) {
        window->title_text = title;
    }
    window->horiz_anchor = ANCHOR_HCENTRE;
    window->vert_anchor = ANCHOR_VCENTRE;
    // Column 40 and row 12 are the middle of the 80 x 25 screen.
    window->anchor_x = 40;
    window->anchor_y = 12;
    // Comes before whatever the caller appends. In a window without a title this first row falls
    // on the top line of the frame.
    GD_Append(window, GD_MakeSeparator(nullptr));
    GD_PushWindow(window);
    GD_PutAction(window, 0, GD_MakeCloseAction(window));
    GD_PutAction(window, 2, GD_MakeSelectAction(window));
    return window;
}

// The order matters: "closed" is raised while the window is whole and on the stack, then
// GD_PullWindow takes its focus away, and only then is memory freed. A "closed" callback must not
// dismiss the same window again. The pointer is dead on return.
void GD_DismissWindow(Window *window) {
    GD_Raise(window, "closed");
    GD_PullWindow(window);
    window->title_text.reset();
    // The actions are held in slots beside the table's contents, so they are freed here one by
    // one; GD_Dispose accepts an empty slot.
    for (WindowAction *&action : window->action_slots) {
        GD_Dispose(action);
        action = nullptr;
    }
    GD_Dispose(window);
}

// Slots 0, 1 and 2 are left, centre and right. The window takes over the action and frees the one
// it replaces; nullptr empties the slot. With a slot outside that range the action stays the
// caller's.
void GD_PutAction(Window *window, int slot, WindowAction *action) {
    if (slot < 0 || slot > 2) {
        return;
    }
    // Putting back the action already there keeps it.
    if (window->action_slots[slot] != action) {
        GD_Dispose(window->action_slots[slot]);
    }
    window->action_slots[slot] = action;
    if (action != nullptr) {
        // GD_PointerOver climbs this link to the window; without it the action would not light up
        // under the pointer.
        action->parent = window;
    }
}

// Stores the wish alone; the next GD_PlaceWindow works out the frame from it.
void GD_AnchorWindow(Window *window, int horiz_anchor, int vert_anchor, int x, int y) {
    window->horiz_anchor = horiz_anchor;
    window->vert_anchor = vert_anchor;
    window->anchor_x = x;
    window->anchor_y = y;
}

// A window has one key listener, so a second call replaces the first. A nonzero answer from it
// keeps the key from the contents and the actions.
void GD_HookWindowKeys(Window *window, GD_KeyListener listener, void *data) {
    window->on_any_key = listener;
    window->on_any_key_data = data;
}

void GD_HookWindowClicks(Window *window, GD_ClickListener listener, void *data) {
    window->on_any_click = listener;
    window->on_any_click_data = data;
}

void GD_SetHelpPage(Window *window, const char *address) {
    // The pointer is kept, not a copy of the text, so the address must live as long as the window.
    window->help_page = address;
}

void GD_OpenHelpPage(Window *window) {
    // A null window is let through quietly, since GD_TopWindow gives none when the stack is empty.
    if (window != nullptr && window->help_page != nullptr) {
        const GD_Backend *backend = GD_CurrentBackend();
        const int opened = backend != nullptr ? backend->open_address(window->help_page) : 0;
        const bool in_terminal = GD_IsTerminalBackend(backend);
        // Where no browser could be reached the address is shown; in a
        // terminal always, since a browser started may be on another
        // machine than the user.
        if (!opened || in_terminal) {
            GD_ShowMessage("Help", "The help page of this window is at\n%s", window->help_page);
        }
    }
}

Window *GD_ShowMessage(const char *title, const char *format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    GD_FormatTextV(message, sizeof message, format, args);
    va_end(args);
    Window *window = GD_OpenWindow(title);
    GD_Append(window, GD_MakeLabel(message));
    // Replaces the standard pair from GD_OpenWindow with a single Close in the centre. The window
    // is returned at once, without waiting for the user to close it.
    GD_PutAction(window, 0, nullptr);
    GD_PutAction(window, 1, GD_MakeCloseAction(window));
    GD_PutAction(window, 2, nullptr);
    return window;
}

// Works out the frame, the contents and the action places from fresh sizes. For example, contents
// of 20 x 5 with a title and actions 11 and 14 wide give inner = 25 and a frame of 27 x 10.
// Centred on (40, 12), the frame starts at (27, 7), the contents lie on rows 9 to 13, the rule on
// 14, the actions on 15 and the bottom line on 16.
void GD_PlaceWindow(Window *window) {
    // Measured anew on each call, because the end of this function overwrites w with the widened
    // width.
    GD_Measure(window);
    const int cw = window->w;
    const int ch = window->h;
    int aw = 0;
    int ah = 0;
    for (WindowAction *action : window->action_slots) {
        if (action != nullptr) {
            GD_Measure(action);
            aw += action->w;
            if (action->h > ah) {
                ah = action->h;
            }
        }
    }
    // The contents need a blank column on either side, the actions do not; the wider of the two
    // decides.
    const int inner = aw > cw + 2 ? aw : cw + 2;
    window->frame_w = inner + 2;
    // With a title the extra rows are the top line, the title and the bottom line. Without one the
    // contents start on the top line itself, leaving just the bottom line to add.
    window->frame_h = window->title_text ? ch + 3 : ch + 1;
    if (ah > 0) {
        // One more row for the rule that GD_PaintWindow draws above the actions.
        window->frame_h += ah + 1;
    }
    switch (window->horiz_anchor) {
    case ANCHOR_LEFT:
        window->frame_x = window->anchor_x;
        break;
    case ANCHOR_HCENTRE:
        window->frame_x = window->anchor_x - window->frame_w / 2;
        break;
    case ANCHOR_RIGHT:
        // The anchor is the last column inside the frame: anchor 79 and width 27 give 53, and 53 +
        // 26 = 79. The bottom anchor works the same way with rows.
        window->frame_x = window->anchor_x - window->frame_w + 1;
        break;
    default:
        break;
    }
    switch (window->vert_anchor) {
    case ANCHOR_TOP:
        window->frame_y = window->anchor_y;
        break;
    case ANCHOR_VCENTRE:
        window->frame_y = window->anchor_y - window->frame_h / 2;
        break;
    case ANCHOR_BOTTOM:
        window->frame_y = window->anchor_y - window->frame_h + 1;
        break;
    default:
        break;
    }
    // Widens the contents to the frame, so that a narrow table fills a window made wide by its
    // actions.
    window->w = inner - 2;
    window->x = window->frame_x + 2;
    window->y = window->title_text ? window->frame_y + 2 : window->frame_y;
    window->h = ch;

    WindowAction *left = window->action_slots[0];
    WindowAction *centre = window->action_slots[1];
    WindowAction *right = window->action_slots[2];
    const int l = left != nullptr ? left->w : 0;
    const int r = right != nullptr ? right->w : 0;
    for (WindowAction *action : window->action_slots) {
        if (action != nullptr) {
            action->y = window->frame_y + window->frame_h - 1 - action->h;
        }
    }
    if (left != nullptr) {
        left->x = window->frame_x + 1;
    }
    if (right != nullptr) {
        right->x = window->frame_x + window->frame_w - 1 - right->w;
    }
    if (centre != nullptr) {
        // Shares out the room the three actions leave. In a frame of 30 with a lone centre action
        // of 11, space is 19, so 9 columns stand before it and 10 after.
        const int space = window->frame_w - l - r - centre->w;
        centre->x = window->frame_x + l + (space >= 0 ? space / 2 : -((1 - space) / 2));
    }
    // Last, because the kind's arrange works from the window's final position and size.
    GD_Arrange(window);
}

void GD_PaintWindow(Window *window) {
    ColourPair saved;
    GD_StoreColours(&saved);
    // Placed on every painting, since the contents or actions may have changed size since the
    // last.
    GD_PlaceWindow(window);
    // The window with the focus is blue and those beneath it black.
    GD_SetPaper(window->has_focus ? PAL_BLUE : PAL_BLACK, 0);
    GD_SetInk(PAL_BRIGHT_WHITE);
    GD_PaintFrame(window->title_text ? window->title_text->c_str() : nullptr, window->frame_x,
                  window->frame_y, window->frame_w, window->frame_h);
    GD_Paint(window);
    // True when there is an action row. In the example at GD_PlaceWindow the contents end before
    // row 14 and the bottom line is 16; without actions the two rows are the same and no rule is
    // drawn.
    if (window->y + window->h < window->frame_y + window->frame_h - 1) {
        GD_PaintRule(window->frame_x, window->y + window->h, window->frame_w);
        for (WindowAction *action : window->action_slots) {
            if (action != nullptr) {
                GD_Paint(action);
            }
        }
    }
    GD_LoadColours(&saved);
}

// Returns 1 when the input is used up, which includes the case that a callback closed the window.
// The serial is copied first because the window may be freed by the time it is compared.
int GD_WindowInput(Window *window, int key) {
    const unsigned serial = window->serial;
    if (key >= GD_MOUSE_FIRST && key <= GD_MOUSE_LAST) {
        // The click is tested against the present layout, not the one last painted.
        GD_PlaceWindow(window);
        int px, py;
        GD_PointerCell(&px, &py);
        if (window->on_any_click != nullptr &&
            window->on_any_click(window, px, py, key, window->on_any_click_data)) {
            return 1;
        }
        // A listener that closed its window has had the click.
        if (!still_open(window, serial)) {
            return 1;
        }
        // A click inside the contents is used up even if no widget there wants it.
        if (pointer_inside(window, px, py)) {
            GD_OfferClick(window, px, py, key);
            return 1;
        }
        for (int slot = 0; slot < 3; ++slot) {
            WindowAction *action = window->action_slots[slot];
            if (action == nullptr || !pointer_inside(action, px, py)) {
                continue;
            }
            // A focused widget sees a loss of focus first: an input box
            // being edited stores its text before the action runs. Its
            // "changed" callback may close the window or change the action.
            const int focused = window->has_focus;
            // Off and on again, on the window as a whole; putting back the earlier value leaves a
            // window without focus as it was.
            GD_SetFocusFlag(window, 0);
            if (!still_open(window, serial)) {
                return 1;
            }
            GD_SetFocusFlag(window, focused);
            if (!still_open(window, serial)) {
                return 1;
            }
            // Read again, since the callbacks may have swapped or freed the action. A replacement
            // not yet placed still has width 0, so the test turns the click down.
            action = window->action_slots[slot];
            if (action != nullptr && pointer_inside(action, px, py)) {
                GD_OfferClick(action, px, py, key);
            }
            return 1;
        }
        // Here the click hit the frame, a gap between actions or a place outside the window.
        return 0;
    }
    if (window->on_any_key != nullptr && window->on_any_key(window, key, window->on_any_key_data)) {
        return 1;
    }
    // A listener that closed its window has had the key, whatever it said.
    if (!still_open(window, serial)) {
        return 1;
    }
    // The contents come before the actions, so a widget that takes typed keys can use a letter or
    // Enter that is also a hotkey.
    if (GD_OfferKey(window, key) || !still_open(window, serial)) {
        return 1;
    }
    // Slots are tried from left to right; the first action whose hotkey matches takes the key.
    for (int slot = 0; slot < 3; ++slot) {
        WindowAction *action = window->action_slots[slot];
        if (action != nullptr && GD_OfferKey(action, key)) {
            return 1;
        }
        if (!still_open(window, serial)) {
            return 1;
        }
    }
    return 0;
}

// The text is copied, so the caller may free its own. It is kept here for the top row that
// GD_PaintDesktop writes, with or without a back end.
void GD_SetScreenTitle(const char *text) {
    desktop_title = text != nullptr ? text : "";
    const GD_Backend *backend = GD_CurrentBackend();
    if (backend != nullptr) {
        backend->set_title(desktop_title->c_str());
    }
}

void GD_PushWindow(Window *window) {
    if (window_count >= GD_MAX_WINDOWS) {
        return; // never drawn and never given input
    }
    if (window_count > 0) {
        // The old top window loses its focus before the new one is on the stack, so two windows do
        // not hold it at once.
        GD_SetFocusFlag(window_stack[window_count - 1], 0);
    }
    window_stack[window_count++] = window;
    GD_SetPointerRoot(window);
    GD_SetFocusFlag(window, 1);
}

// Takes a window out from any depth without freeing it; one that was not pushed is simply not
// found. Pulling B out of A, B, C leaves A, C, and C, which has the focus already, gets no second
// on_focus call.
void GD_PullWindow(Window *window) {
    for (int i = 0; i < window_count; ++i) {
        if (window_stack[i] != window) {
            continue;
        }
        // Done while the window is still on the stack, so its widgets can react to the loss as
        // part of an open window.
        GD_SetFocusFlag(window, 0);
        for (int k = i; k + 1 < window_count; ++k) {
            window_stack[k] = window_stack[k + 1];
        }
        --window_count;
        // Moves the root off the pulled window, which the caller may be about to free.
        GD_SetPointerRoot(GD_TopWindow());
        if (window_count > 0) {
            GD_SetFocusFlag(window_stack[window_count - 1], 1);
        }
        return;
    }
}

Window *GD_TopWindow() {
    return window_count > 0 ? window_stack[window_count - 1] : nullptr;
}

int GD_WindowCount() {
    return window_count;
}

// Index 0 is the bottom window; an index out of range gives none.
Window *GD_WindowAt(int index) {
    return index >= 0 && index < window_count ? window_stack[index] : nullptr;
}

void GD_PaintDesktop() {
    uint8_t *cells = GD_CellBuffer();
    // There are no cells before GD_Start or after GD_Stop, and then nothing is painted or
    // presented.
    if (cells == nullptr) {
        return;
    }
    GD_EnsureBaseClip();
    for (int i = 0; i < GD_COLUMNS * GD_ROWS; ++i) {
        cells[i * 2] = 177;
        // The low half of an attribute is the ink, the part above it the paper: 0x17 is grey on
        // blue, and 0x70 below is black on grey.
        cells[i * 2 + 1] = 0x17;
    }
    for (int x = 0; x < GD_COLUMNS; ++x) {
        for (int row : {0, GD_ROWS - 1}) {
            cells[(row * GD_COLUMNS + x) * 2] = ' ';
            cells[(row * GD_COLUMNS + x) * 2 + 1] = 0x70;
        }
    }
    GD_SetCursor(0, 0);
    GD_SetInk(PAL_BLACK);
    GD_SetPaper(PAL_GREY, 0);
    GD_WriteChar(' ');
    GD_WriteLine(desktop_title ? desktop_title->c_str() : "");

    Window *top = GD_TopWindow();
    if (top != nullptr && top->help_page != nullptr) {
        char name[10];
        GD_KeyName(KEY_F1, name, sizeof name);
        int px, py;
        GD_PointerCell(&px, &py);
        int tail;
        // Column 71 is where the hint starts. GD_DesktopInput makes the same test for clicks, so
        // change both together. With a two-letter key name the hint is 1 + 2 + 6 = 9 cells,
        // columns 71 to 79.
        if (py == 0 && px > 70) {
            GD_SetPaper(PAL_BLACK, 0);
            tail = PAL_GREY;
        } else {
            GD_SetPaper(PAL_GREY, 0);
            tail = PAL_BLACK;
        }
        GD_SetCursor(71, 0);
        GD_SetInk(PAL_BRIGHT_WHITE);
        GD_PrintClipped(" ");
        GD_PrintClipped(name);
        GD_SetInk(tail);
        GD_PrintClipped("=Help ");
    }

    // Only the top window's widgets have the focus: what they mark is where
    // the cursor goes.
    GD_ClearFocusMark();
    // From the bottom up, so that upper windows cover lower ones.
    for (int i = 0; i < window_count; ++i) {
        GD_PaintWindow(window_stack[i]);
    }
    // Reset first, so that a painting without a focus mark leaves -1 and not the place of the one
    // before.
    painted_focus = GD_FocusPlace{};
    int fx, fy;
    if (GD_FocusMark(&fx, &fy)) {
        painted_focus = GD_FocusPlace{fx, fy, fy};
    }
    GD_PresentScreen(painted_focus);
}

// Shows the cells again without repainting them, which is enough when just the blink phase has
// moved on.
void GD_PresentDesktop() {
    GD_PresentScreen(painted_focus);
}

void GD_DesktopInput(int key) {
    if (key == KEY_F1) {
        GD_OpenHelpPage(GD_TopWindow());
        return;
    }
    if (key == GD_CLICK_LEFT) {
        int px, py;
        GD_PointerCell(&px, &py);
        // No check for a help page is needed here, as GD_OpenHelpPage does nothing without one.
        if (py == 0 && px > 70) {
            GD_OpenHelpPage(GD_TopWindow());
        }
    }
}
