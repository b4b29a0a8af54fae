/*
 * Shows a view of view_w by view_h cells onto one content widget that may be larger. Measuring
 * settles the content's size and which bars are needed, arranging clamps the offsets and shifts
 * the content by them, and drawing clips it to the view. Keys and clicks go to the content or
 * change scroll_x and scroll_y, which may leave their range for a while. Arranging must therefore
 * come between a change of offset and the next drawing.
 */
#include "glyphdeck/gd_scrollpane.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_table.h"

#include <cstdint>

namespace {

constexpr int WHEEL_STEP = 3;

ScrollPane *as_pane(Widget *widget) {
    return static_cast<ScrollPane *>(widget);
}

int content_w(const ScrollPane *p) {
    return p->content_widget != nullptr ? p->content_widget->w : 0;
}

int content_h(const ScrollPane *p) {
    return p->content_widget != nullptr ? p->content_widget->h : 0;
}

bool needs_hbar(const ScrollPane *p) {
    return content_w(p) > p->view_w;
}

bool needs_vbar(const ScrollPane *p) {
    return content_h(p) > p->view_h;
}

// The knob formula of the scroll bars turned round, rounding up: the offset
// a click on track cell pos (1 ... length - 2) stands for.
int track_offset(int pos, int range, int length) {
    // The 64-bit product cannot overflow for a long content. Adding length - 4, one less than the
    // divisor, rounds up: with length 10 and range 20, cell 1 gives 0, cell 4 gives (60 + 6) / 7 =
    // 9 and cell 8 gives 20. The length must exceed 3, or the divisor is not positive.
    const int64_t n = static_cast<int64_t>(pos - 1) * range + length - 4;
    return static_cast<int>(n / (length - 3));
}

int pane_is_selectable(Widget *widget) {
    ScrollPane *p = as_pane(widget);
    if (p->content_widget == nullptr) {
        return 0;
    }
    // A pane with a bar takes the focus even when nothing in its content can, so that the keys can
    // scroll it.
    if (needs_hbar(p) || needs_vbar(p)) {
        return 1;
    }
    return GD_CanFocus(p->content_widget);
}

void pane_measure(Widget *widget) {
    ScrollPane *p = as_pane(widget);
    Widget *c = p->content_widget;
    if (c != nullptr) {
        GD_Measure(c);
    }
    // Must follow the content's own measuring, whose result it copies. A fitted side needs no bar.
    if (p->fit_w) {
        p->view_w = content_w(p);
    }
    if (p->fit_h) {
        p->view_h = content_h(p);
    }
    p->w = p->view_w;
    p->h = p->view_h;
    // A bar lies outside the view and enlarges the pane: a content of 30 by 4 in a view of 20 by 5
    // makes the pane 20 wide and 6 high.
    if (needs_hbar(p)) {
        ++p->h;
    }
    if (needs_vbar(p)) {
        ++p->w;
    }
    // A smaller content is stretched to fill the view, which cannot call for a bar and keeps the
    // limits in clamp_offsets from going negative.
    if (c != nullptr) {
        if (c->w < p->view_w) {
            c->w = p->view_w;
        }
        if (c->h < p->view_h) {
            c->h = p->view_h;
        }
    }
}

void clamp_offsets(ScrollPane *p) {
    if (!needs_hbar(p)) {
        p->scroll_x = 0;
    }
    if (!needs_vbar(p)) {
        p->scroll_y = 0;
    }
    const int max_x = content_w(p) - p->view_w;
    const int max_y = content_h(p) - p->view_h;
    if (p->scroll_x < 0) {
        p->scroll_x = 0;
    }
    if (p->scroll_x > max_x) {
        p->scroll_x = max_x;
    }
    if (p->scroll_y < 0) {
        p->scroll_y = 0;
    }
    if (p->scroll_y > max_y) {
        p->scroll_y = max_y;
    }
}

void pane_arrange(Widget *widget) {
    ScrollPane *p = as_pane(widget);
    clamp_offsets(p);
    Widget *c = p->content_widget;
    if (c != nullptr) {
        // The content is placed in screen coordinates, so pane_mouse can pass a click on
        // unchanged: a pane at column 10 scrolled by 4 puts it at column 6.
        c->x = p->x - p->scroll_x;
        c->y = p->y - p->scroll_y;
        GD_Arrange(c);
    }
}

void pane_draw(Widget *widget) {
    ScrollPane *p = as_pane(widget);
    if (needs_hbar(p)) {
        GD_PaintHScroll(p->x, p->y + p->view_h, p->view_w, p->scroll_x, content_w(p) - p->view_w);
    }
    if (needs_vbar(p)) {
        GD_PaintVScroll(p->x + p->view_w, p->y, p->view_h, p->scroll_y, content_h(p) - p->view_h);
    }
    if (p->content_widget != nullptr) {
        GD_ClipPush(p->x, p->x + p->view_w, p->y, p->y + p->view_h);
        GD_Paint(p->content_widget);
        GD_ClipPop();
    }
}

bool is_navigation_key(int key) {
    return key == KEY_LEFT || key == KEY_UP || key == KEY_RIGHT || key == KEY_DOWN ||
           key == KEY_TAB || key == KEY_PGUP || key == KEY_PGDN;
}

// Scrolls so that the table's selected leaf lies inside the view.
void keep_in_view(ScrollPane *p, Table *table) {
    Widget *leaf = GD_CurrentLeaf(table);
    // A cell that cannot take the focus (the table's heading struts, when
    // nothing in it is selectable) is no selection to follow.
    if (leaf == nullptr || !GD_CanFocus(leaf)) {
        return;
    }
    // Several keys may arrive between two drawings: lay the content out
    // afresh so that the leaf's position is that of the current offsets.
    pane_arrange(p);
    // Only the overshoot is added: with the pane at row 2 and a view of 10 rows, a one-row leaf at
    // row 13 ends at 14, 2 past the edge at 12.
    if (leaf->y > p->y && leaf->y + leaf->h > p->y + p->view_h) {
        p->scroll_y += leaf->y + leaf->h - (p->y + p->view_h);
    } else if (leaf->y <= p->y) {
        p->scroll_y += leaf->y - p->y;
    }
    if (leaf->x > p->x && leaf->x + leaf->w > p->x + p->view_w) {
        p->scroll_x += leaf->x + leaf->w - (p->x + p->view_w);
    } else if (leaf->x <= p->x) {
        p->scroll_x += leaf->x - p->x;
    }
}

// At the end of the range the result is 0, so that pane_key reports the key as unused.
int scroll_by_itself(ScrollPane *p, int key) {
    const int max_x = content_w(p) - p->view_w;
    const int max_y = content_h(p) - p->view_h;
    switch (key) {
    case KEY_LEFT:
        if (p->scroll_x > 0) {
            --p->scroll_x;
            return 1;
        }
        return 0;
    case KEY_UP:
        if (p->scroll_y > 0) {
            --p->scroll_y;
            return 1;
        }
        return 0;
    case KEY_RIGHT:
        if (p->scroll_x < max_x) {
            ++p->scroll_x;
            return 1;
        }
        return 0;
    case KEY_DOWN:
        if (p->scroll_y < max_y) {
            ++p->scroll_y;
            return 1;
        }
        return 0;
    case KEY_PGUP:
        if (p->scroll_y <= 0) {
            return 0;
        }
        p->scroll_y = p->scroll_y - p->view_h > 0 ? p->scroll_y - p->view_h : 0;
        return 1;
    case KEY_PGDN:
        if (p->scroll_y >= max_y) {
            return 0;
        }
        // The last page is cut short: with a view of 10, a limit of 25 and an offset of 20, the
        // new offset is 25.
        p->scroll_y = p->scroll_y + p->view_h < max_y ? p->scroll_y + p->view_h : max_y;
        return 1;
    default:
        return 0;
    }
}

int pane_key(Widget *widget, int key) {
    ScrollPane *p = as_pane(widget);
    Widget *c = p->content_widget;
    if (c == nullptr) {
        return 0;
    }
    // The content is offered the key first; the pane scrolls by itself only if neither the content
    // nor the table paging below used it.
    int used = GD_OfferKey(c, key);
    if (is_navigation_key(key) && c->widget_kind == &gd_table_kind) {
        auto *table = static_cast<Table *>(c);
        if (key == KEY_PGUP && GD_PageSelection(table, -(p->view_h - 1))) {
            used = 1;
        } else if (key == KEY_PGDN && GD_PageSelection(table, p->view_h - 1)) {
            used = 1;
        }
        keep_in_view(p, table);
    }
    if (used) {
        return 1;
    }
    return scroll_by_itself(p, key);
}

void pane_destroy(Widget *widget) {
    ScrollPane *p = as_pane(widget);
    GD_Dispose(p->content_widget);
    p->content_widget = nullptr;
}

int pane_mouse(Widget *widget, int x, int y, int code) {
    ScrollPane *p = as_pane(widget);
    if (code == GD_WHEEL_UP || code == GD_WHEEL_DOWN) {
        const int delta = code == GD_WHEEL_UP ? -WHEEL_STEP : WHEEL_STEP;
        // The wheel moves the pane sideways only when there is no vertical bar. The offset may
        // overshoot here, since clamp_offsets corrects it at the next arranging.
        if (needs_vbar(p)) {
            p->scroll_y += delta;
            return 1;
        }
        if (needs_hbar(p)) {
            p->scroll_x += delta;
            return 1;
        }
        return 0;
    }
    const int rx = x - p->x;
    const int ry = y - p->y;
    if (needs_hbar(p) && ry == p->view_h) {
        // The bar's first and last cells step by one and those between jump. At a width of 3 the
        // middle cell does nothing, as track_offset would divide by zero.
        if (rx == 0) {
            --p->scroll_x;
        } else if (rx == p->view_w - 1) {
            ++p->scroll_x;
        } else if (p->view_w > 3) {
            p->scroll_x = track_offset(rx, content_w(p) - p->view_w, p->view_w);
        }
        return 1;
    }
    if (needs_vbar(p) && rx == p->view_w) {
        if (ry == 0) {
            --p->scroll_y;
        } else if (ry == p->view_h - 1) {
            ++p->scroll_y;
        } else if (p->view_h > 3) {
            p->scroll_y = track_offset(ry, content_h(p) - p->view_h, p->view_h);
        }
        return 1;
    }
    // The pane's cell may be larger than its view; what lies outside the
    // view is not visible and cannot be clicked.
    if (p->content_widget == nullptr || rx < 0 || ry < 0 || rx >= p->view_w || ry >= p->view_h) {
        return 0;
    }
    return GD_OfferClick(p->content_widget, x, y, code);
}

void pane_focus(Widget *widget, int focused) {
    GD_SetFocusFlag(as_pane(widget)->content_widget, focused);
}

} // namespace

const WidgetKind gd_scrollpane_kind = {
    pane_is_selectable, pane_measure, pane_draw,    pane_key,
    pane_destroy,       pane_mouse,   pane_arrange, pane_focus,
};

ScrollPane *GD_MakeScrollPane(int width, int height, Widget *widget) {
    auto *p = new ScrollPane;
    GD_WidgetSetup(p, &gd_scrollpane_kind);
    p->view_w = width;
    p->view_h = height;
    p->fit_w = width <= 0 ? 1 : 0;
    p->fit_h = height <= 0 ? 1 : 0;
    // The pane takes ownership: pane_destroy disposes of this widget.
    p->content_widget = widget;
    if (widget != nullptr) {
        widget->parent = p;
    }
    return p;
}
