/*
 * Lays out, draws and steers a grid of widgets kept as one flat list of cells, where the index
 * gives the column (index modulo columns) and the row (index divided by columns). Set-up puts a
 * row of zero-sized struts first, so added widgets start in row 1. Measuring finds column widths
 * and row heights, arranging turns them into positions, and drawing and clicks rely on those
 * positions. Keys move one selected cell, and the focus flag follows it while the table has the
 * focus. The table owns its widgets and disposes of them.
 */
#include "glyphdeck/gd_table.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_separator.h"
#include "glyphdeck/gd_strut.h"

namespace {

// Three distinct addresses that no widget can have.
char sentinel_storage[3];

} // namespace

// The markers are compared by address and point at single chars, not widgets, so an entry has to
// pass GD_IsWidgetEntry before its fields are read.
Widget *const GD_SPAN_RIGHT = reinterpret_cast<Widget *>(&sentinel_storage[0]);
Widget *const GD_EMPTY_CELL = reinterpret_cast<Widget *>(&sentinel_storage[1]);
Widget *const GD_END_OF_ROW = reinterpret_cast<Widget *>(&sentinel_storage[2]);

bool GD_IsWidgetEntry(const Widget *entry) {
    return entry != nullptr && entry != GD_SPAN_RIGHT && entry != GD_EMPTY_CELL &&
           entry != GD_END_OF_ROW;
}

namespace {

Table *as_table(Widget *widget) {
    return static_cast<Table *>(widget);
}

bool is_table(const Widget *widget) {
    return GD_IsWidgetEntry(widget) && widget->widget_kind == &gd_table_kind;
}

// Counts the cell itself plus the span markers directly to its right, stopping at the end of the
// row or of a short last row. With 3 columns and a row of widget, marker, widget, the first cell
// spans 2 and the third spans 1.
int span_of(const Table *t, int index) {
    const int col = index % t->columns;
    int span = 1;
    while (col + span < t->columns && index + span < t->cell_count() &&
           t->cells[index + span] == GD_SPAN_RIGHT) {
        ++span;
    }
    return span;
}

int span_width(const Table *t, int col, int span) {
    int sum = 0;
    for (int c = col; c < col + span; ++c) {
        sum += t->col_widths[c];
    }
    return sum;
}

// Lays out again from scratch at the next layout.
void forget_layout(Table *t) {
    t->laid_cells = 0;
    t->placed_cells = 0;
}

// First pass over cells [first, n): single-column widgets raise their
// column's width and their row's height. False when, going on from an
// earlier layout (`fixed`), a widget would widen its column: the rows
// before it would then move.
bool measure_single(Table *t, int first, bool fixed) {
    const int n = t->cell_count();
    for (int i = first; i < n; ++i) {
        Widget *e = t->cells[i];
        if (!GD_IsWidgetEntry(e)) {
            continue;
        }
        GD_Measure(e);
        // Spanning widgets are measured here too, but their size is left for fit_spans, which
        // needs the finished single-column widths to know how far a span falls short.
        if (span_of(t, i) == 1) {
            int &cw = t->col_widths[i % t->columns];
            int &rh = t->row_heights[i / t->columns];
            if (e->w > cw) {
                if (fixed) {
                    return false;
                }
                cw = e->w;
            }
            if (e->h > rh) {
                rh = e->h;
            }
        }
    }
    return true;
}

// Second pass over cells [first, n): spanning widgets widen the first
// column they cover, and raise their row, as far as the span falls short.
void fit_spans(Table *t, int first) {
    const int n = t->cell_count();
    for (int i = first; i < n; ++i) {
        Widget *e = t->cells[i];
        if (!GD_IsWidgetEntry(e)) {
            continue;
        }
        const int col = i % t->columns;
        const int sw = span_width(t, col, span_of(t, i));
        int &rh = t->row_heights[i / t->columns];
        if (e->w > sw) {
            // The whole shortfall goes to the first column: a widget 10 wide over columns of 3 and
            // 4 lacks 3, so the first column grows from 3 to 6.
            t->col_widths[col] += e->w - sw;
        }
        if (e->h > rh) {
            rh = e->h;
        }
    }
}

// Whether a layout of fixed rows can go on from the last one: it covered
// whole rows, and cells were only added since.
bool layout_continues(const Table *t) {
    return t->rows_fixed && t->laid_cells > 0 && t->laid_cells % t->columns == 0 &&
           t->laid_cells <= t->cell_count();
}

// Column widths and row heights, measuring every widget (or, for fixed
// rows, every widget added since the last layout).
void compute_layout(Table *t) {
    if (layout_continues(t)) {
        // The passes are done row after row, so going on from the last
        // layout gives what a layout from scratch gives, as long as the
        // first pass widens no column.
        const int first = t->laid_cells;
        // New widgets are compared with the widths single-column widgets asked for, before spans
        // widened them. Against the span-widened widths, a new widget that widens a column in the
        // first pass could go unnoticed.
        t->col_widths = t->single_widths;
        // Rows from the last layout keep their heights, and rows added since start at 0.
        t->row_heights.resize(t->row_count(), 0);
        if (measure_single(t, first, true)) {
            // No column grew, so the widths the last layout ended with are taken up again, and
            // just the new spans are fitted on top of them.
            t->col_widths = t->laid_widths;
            fit_spans(t, first);
            t->laid_cells = t->cell_count();
            t->laid_widths = t->col_widths;
            return;
        }
    }
    t->col_widths.assign(t->columns, 0);
    t->row_heights.assign(t->row_count(), 0);
    measure_single(t, 0, false);
    t->single_widths = t->col_widths;
    fit_spans(t, 0);
    // After a full pass columns may have other widths, so rows placed earlier are all placed
    // again.
    t->placed_cells = 0;
    // Without fixed rows the count stays 0, which makes layout_continues fail and every layout
    // measure all widgets again.
    t->laid_cells = t->rows_fixed ? t->cell_count() : 0;
    t->laid_widths = t->col_widths;
}

// Callers may pass any column or row: positions outside the grid, or past the end of a short last
// row, give false. This lets nearest_column and GD_PageSelection step over the edge without checks
// of their own.
bool focusable(Table *t, int col, int row) {
    if (col < 0 || col >= t->columns || row < 0) {
        return false;
    }
    const long index = static_cast<long>(row) * t->columns + col;
    if (index >= t->cell_count()) {
        return false;
    }
    Widget *e = t->cells[index];
    return GD_IsWidgetEntry(e) && GD_CanFocus(e) && e->shown;
}

// Nearest focusable column of row, from col outwards, right before left.
int nearest_column(Table *t, int row, int col) {
    // With 4 columns and col 2 the order is 2, then 3 and 1, then 0; columns outside the row are
    // refused by focusable. The result is -1 when the row has nothing to focus.
    for (int d = 0; d < t->columns; ++d) {
        if (focusable(t, col + d, row)) {
            return col + d;
        }
        if (focusable(t, col - d, row)) {
            return col - d;
        }
    }
    return -1;
}

// Gives null when the selection lies outside the cells, as it can after the table was emptied or
// lost columns, and when the cell is empty or a marker.
Widget *selected_entry(Table *t) {
    const long index = static_cast<long>(t->sel_row) * t->columns + t->sel_col;
    if (t->sel_col < 0 || t->sel_col >= t->columns || index < 0 || index >= t->cell_count()) {
        return nullptr;
    }
    Widget *e = t->cells[index];
    return GD_IsWidgetEntry(e) ? e : nullptr;
}

// The old widget's flag is cleared before the new position is stored, because selected_entry reads
// that position. Without the table's focus just the position changes, and table_focus sets the
// flag later.
void select_cell(Table *t, int col, int row) {
    if (t->sel_col == col && t->sel_row == row) {
        return;
    }
    if (t->has_focus) {
        GD_SetFocusFlag(selected_entry(t), 0);
    }
    t->sel_col = col;
    t->sel_row = row;
    if (t->has_focus) {
        GD_SetFocusFlag(selected_entry(t), 1);
    }
}

// In a table of 3 columns, index 7 is column 1 of row 2.
void select_index(Table *t, int index) {
    select_cell(t, index % t->columns, index / t->columns);
}

// More than a query: when the selected cell cannot take the focus, the selection moves to the
// first widget in reading order that can. The answer is 0 when there is none.
int table_is_selectable(Widget *widget) {
    Table *t = as_table(widget);
    if (focusable(t, t->sel_col, t->sel_row)) {
        return 1;
    }
    for (int i = 0; i < t->cell_count(); ++i) {
        Widget *e = t->cells[i];
        if (GD_IsWidgetEntry(e) && GD_CanFocus(e)) {
            select_index(t, i);
            return 1;
        }
    }
    return 0;
}

// The natural size is the sum of the columns by the sum of the rows, and covers nested tables
// because compute_layout measures each widget.
void table_measure(Widget *widget) {
    Table *t = as_table(widget);
    compute_layout(t);
    int w = 0;
    int h = 0;
    for (int cw : t->col_widths) {
        w += cw;
    }
    for (int rh : t->row_heights) {
        h += rh;
    }
    t->w = w;
    t->h = h;
}

// Whether the rows placed last time are still where they belong: fixed
// rows, whole rows placed, and neither the table nor its columns changed.
bool placement_continues(const Table *t) {
    return t->rows_fixed && t->placed_cells > 0 && t->placed_cells % t->columns == 0 &&
           t->placed_cells <= t->cell_count() && t->x == t->placed_x && t->y == t->placed_y &&
           t->w == t->placed_w && t->col_widths == t->placed_widths;
}

void table_arrange(Widget *widget) {
    Table *t = as_table(widget);
    compute_layout(t);
    if (t->columns == 1) {
        // A single column takes the full width the table was given, which may be more than its
        // widgets asked for. It is set before placement_continues, which compares it with the
        // widths stored at the last placement.
        t->col_widths[0] = t->w;
    }
    const int n = t->cell_count();
    const bool go_on = placement_continues(t);
    int index = go_on ? t->placed_cells : 0;
    int top = go_on ? t->placed_bottom : t->y;
    if (!go_on) {
        t->placed_cells = 0;
        t->placed_bottom = t->y;
    }
    // When going on, placed_cells is a whole number of rows, so the first new row starts at column
    // 0 just below placed_bottom.
    for (int row = index / t->columns; index < n; ++row) {
        int left = t->x;
        const int rh = t->row_heights[row];
        for (int col = 0; col < t->columns && index < n; ++col, ++index) {
            Widget *e = t->cells[index];
            const int cw = t->col_widths[col];
            if (GD_IsWidgetEntry(e)) {
                const int sw = span_width(t, col, span_of(t, index));
                // The widget first gets the full width of its span and the height of its row, so
                // one that is not centred or right-aligned fills its cells.
                e->w = sw;
                e->h = rh;
                int x = left;
                if (e->halign == ALIGN_CENTRE || e->halign == ALIGN_RIGHT) {
                    // Measuring again brings back the natural width, which the offset needs: a
                    // widget 8 wide in a span of 20 starts 6 cells in when centred and 12 when
                    // right-aligned. A separator stays at the left edge.
                    GD_Measure(e);
                    if (e->widget_kind != &gd_separator_kind) {
                        x = e->halign == ALIGN_CENTRE ? left + (sw - e->w) / 2 : left + sw - e->w;
                    }
                }
                e->x = x;
                e->y = top;
                GD_Arrange(e);
            }
            left += cw;
        }
        // An incomplete last row is placed again with the cells that
        // complete it.
        if (index % t->columns == 0) {
            top += rh;
            t->placed_bottom = top;
            t->placed_cells = index;
        }
    }
    // These are the values placement_continues compares next time; a change in one of them places
    // every row anew.
    if (t->rows_fixed) {
        t->placed_x = t->x;
        t->placed_y = t->y;
        t->placed_w = t->w;
        t->placed_widths = t->col_widths;
    }
}

void table_draw(Widget *widget) {
    Table *t = as_table(widget);
    // Before painting, the selection is moved to a focusable cell if it is not on one, searching
    // its own row and then the rows below. When none is found it stays as it is.
    for (int row = t->sel_row; row >= 0 && row < t->row_count(); ++row) {
        const int col = nearest_column(t, row, t->sel_col);
        if (col >= 0) {
            select_cell(t, col, row);
            break;
        }
    }
    // Rows lie from top to bottom: those above the clip area are skipped
    // and the drawing stops at the first one below it, so that a long table
    // in a scroll pane costs the rows in view.
    const ClipRect *clip = GD_CurrentClip();
    for (Widget *e : t->cells) {
        if (!GD_IsWidgetEntry(e)) {
            continue;
        }
        if (clip != nullptr) {
            if (e->y >= clip->bottom) {
                break;
            }
            if (e->y + e->h <= clip->top) {
                continue;
            }
        }
        GD_Paint(e);
    }
}

// The selected widget is offered the key first, so a nested table or a text box being edited can
// use arrows and Tab itself. A result of 0 means neither it nor this table used the key.
int table_key(Widget *widget, int key) {
    Table *t = as_table(widget);
    Widget *selected = selected_entry(t);
    if (selected != nullptr && GD_CanFocus(selected) && GD_OfferKey(selected, key)) {
        return 1;
    }
    switch (key) {
    case KEY_TAB: {
        const int dir = GD_ModifierHeld(GD_SHIFT_KEYS) ? -1 : 1;
        // Tab walks the flat list, so it runs on from the end of one row to the start of the next.
        // It stops at the ends of the table with 0 instead of wrapping round.
        for (int i = t->sel_row * t->columns + t->sel_col + dir; i >= 0 && i < t->cell_count();
             i += dir) {
            Widget *e = t->cells[i];
            if (GD_IsWidgetEntry(e) && GD_CanFocus(e)) {
                select_index(t, i);
                return 1;
            }
        }
        return 0;
    }
    case KEY_LEFT:
        for (int col = t->sel_col - 1; col >= 0; --col) {
            if (focusable(t, col, t->sel_row)) {
                select_cell(t, col, t->sel_row);
                return 1;
            }
        }
        return 0;
    case KEY_RIGHT:
        for (int col = t->sel_col + 1; col < t->columns; ++col) {
            if (focusable(t, col, t->sel_row)) {
                select_cell(t, col, t->sel_row);
                return 1;
            }
        }
        return 0;
    case KEY_UP:
        // Rows with nothing to focus are skipped. The column found becomes the selected one, so
        // the next step starts from there and not from the column the move began in.
        for (int row = t->sel_row - 1; row >= 0; --row) {
            const int col = nearest_column(t, row, t->sel_col);
            if (col >= 0) {
                select_cell(t, col, row);
                return 1;
            }
        }
        return 0;
    case KEY_DOWN:
        for (int row = t->sel_row + 1; row < t->row_count(); ++row) {
            const int col = nearest_column(t, row, t->sel_col);
            if (col >= 0) {
                select_cell(t, col, row);
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}

// Disposes of the widgets in the cells; markers and empty cells hold nothing to release.
void table_destroy(Widget *widget) {
    Table *t = as_table(widget);
    for (Widget *e : t->cells) {
        if (GD_IsWidgetEntry(e)) {
            GD_Dispose(e);
        }
    }
    t->cells.clear();
    t->cells.shrink_to_fit();
}

// The first widget under the point gets the click, after the selection has moved to it if it can
// take the focus. A widget that cannot is still offered the click, but the selection stays.
int table_mouse(Widget *widget, int x, int y, int code) {
    Table *t = as_table(widget);
    for (int i = 0; i < t->cell_count(); ++i) {
        Widget *e = t->cells[i];
        if (!GD_IsWidgetEntry(e)) {
            continue;
        }
        if (x >= e->x && x < e->x + e->w && y >= e->y && y < e->y + e->h) {
            if (GD_CanFocus(e)) {
                select_index(t, i);
            }
            return GD_OfferClick(e, x, y, code);
        }
    }
    return 0;
}

// The table passes its own gain or loss of focus on to the widget in the selected cell.
void table_focus(Widget *widget, int focused) {
    GD_SetFocusFlag(selected_entry(as_table(widget)), focused);
}

void append_entry(Table *t, Widget *entry) {
    t->cells.push_back(entry);
    if (GD_IsWidgetEntry(entry)) {
        entry->parent = t;
        // A table emptied and filled again keeps its selection: the widget
        // that now stands in the selected cell of a focused table has the
        // focus.
        const long index = static_cast<long>(t->sel_row) * t->columns + t->sel_col;
        if (t->has_focus && index == t->cell_count() - 1) {
            GD_SetFocusFlag(entry, 1);
        }
    }
}

// The markers stretch the last widget to the end of the row: with 3 columns and 4 cells, two are
// added. A row that is already full gets none.
void complete_row(Table *t) {
    while (t->cell_count() % t->columns != 0) {
        t->cells.push_back(GD_SPAN_RIGHT);
    }
}

} // namespace

const WidgetKind gd_table_kind = {
    table_is_selectable, table_measure, table_draw,    table_key,
    table_destroy,       table_mouse,   table_arrange, table_focus,
};

Table *GD_MakeTable(int columns) {
    auto *table = new Table;
    GD_TableSetup(table, columns);
    return table;
}

// Meant for a table without widgets, since clearing the list does not dispose of what it held. At
// least one column is kept because row and column are found by dividing by the count.
void GD_TableSetup(Table *table, int columns) {
    GD_WidgetSetup(table, &gd_table_kind);
    table->columns = columns < 1 ? 1 : columns;
    table->cells.clear();
    table->sel_col = 0;
    table->sel_row = 0;
    forget_layout(table);
    for (int c = 0; c < table->columns; ++c) {
        append_entry(table, GD_MakeStrut(0, 0));
    }
}

void GD_Append(Table *table, Widget *entry) {
    if (entry == GD_EMPTY_CELL) {
        // An empty cell is stored as null, so it takes up a place but is passed over in layout,
        // drawing and key handling.
        table->cells.push_back(nullptr);
        return;
    }
    if (entry == GD_END_OF_ROW) {
        complete_row(table);
        return;
    }
    if (GD_IsWidgetEntry(entry) && entry->widget_kind == &gd_separator_kind) {
        // Looks past the markers that filled up the last row. If a separator stands there, the new
        // one replaces it, so two never follow each other directly by way of this function.
        for (int i = table->cell_count() - 1; i >= 0; --i) {
            Widget *e = table->cells[i];
            if (e == GD_SPAN_RIGHT) {
                continue;
            }
            if (GD_IsWidgetEntry(e) && e->widget_kind == &gd_separator_kind) {
                // The cell may already be counted in a layout of fixed rows, which would otherwise
                // not measure or place the replacement.
                forget_layout(table);
                table->cells[i] = entry;
                entry->parent = table;
                GD_Dispose(e);
                return;
            }
            break;
        }
        // A separator gets a row to itself: with 3 columns and 4 cells, the row is filled to 6,
        // the separator becomes cell 6 and markers fill 7 and 8.
        complete_row(table);
        append_entry(table, entry);
        complete_row(table);
        return;
    }
    append_entry(table, entry);
}

void GD_AppendList(Table *table, Widget *const *entries, size_t count) {
    for (size_t i = 0; i < count && entries[i] != nullptr; ++i) {
        GD_Append(table, entries[i]);
    }
}

// The column count is the number of widgets before the first null. They land in row 1, below the
// struts; an empty list gives a table of one column.
Table *GD_MakeRowList(Widget *const *widgets, size_t count) {
    size_t n = 0;
    while (n < count && widgets[n] != nullptr) {
        ++n;
    }
    Table *table = GD_MakeTable(static_cast<int>(n));
    GD_AppendList(table, widgets, n);
    return table;
}

// The widths are minimums, because they are set on the struts of the first row: a strut of 40
// above a widget of 55 gives a column of 55. Columns without a width given keep theirs.
void GD_FixColumnWidthsList(Table *table, const int *widths, size_t count) {
    forget_layout(table);
    for (size_t c = 0; c < count && static_cast<int>(c) < table->columns; ++c) {
        Widget *e = table->cells[c];
        if (GD_IsWidgetEntry(e) && e->widget_kind == &gd_strut_kind) {
            static_cast<Strut *>(e)->strut_w = widths[c];
        }
    }
}

// Keeps each widget in its row and column. Narrowing from 3 to 2 disposes of the widgets in the
// third column; widening adds struts to the first row and span markers to the other full rows. The
// selection is left as it was.
void GD_ChangeColumnCount(Table *table, int columns) {
    if (columns < 1) {
        columns = 1;
    }
    const int old_columns = table->columns;
    const int n = table->cell_count();
    std::vector<Widget *> flowed;
    flowed.reserve(static_cast<size_t>(table->row_count()) * columns);
    for (int i = 0; i < n; ++i) {
        Widget *e = table->cells[i];
        const int col = i % old_columns;
        if (col < columns) {
            flowed.push_back(e);
        } else if (GD_IsWidgetEntry(e)) {
            GD_Dispose(e);
        }
        if (col == old_columns - 1 && columns > old_columns) {
            for (int k = old_columns; k < columns; ++k) {
                if (i / old_columns == 0) {
                    Strut *strut = GD_MakeStrut(0, 0);
                    strut->parent = table;
                    flowed.push_back(strut);
                } else {
                    flowed.push_back(GD_SPAN_RIGHT);
                }
            }
        }
    }
    table->cells.swap(flowed);
    table->columns = columns;
    forget_layout(table);
}

// The first row stays because its struts carry the column widths. The selection stays too, so that
// append_entry can give the focus to the widget that fills the selected cell again.
void GD_EmptyTable(Table *table) {
    for (int i = table->columns; i < table->cell_count(); ++i) {
        if (GD_IsWidgetEntry(table->cells[i])) {
            GD_Dispose(table->cells[i]);
        }
    }
    if (table->cell_count() > table->columns) {
        table->cells.resize(table->columns);
    }
    forget_layout(table);
}

void GD_FixRowLayout(Table *table) {
    table->rows_fixed = true;
    forget_layout(table);
}

// Searches nested tables as well. The innermost table selects its cell first, then each table
// around it selects the cell that leads there; when the widget is not found, no selection changes.
int GD_FocusWidget(Table *table, Widget *widget) {
    for (int i = 0; i < table->cell_count(); ++i) {
        Widget *e = table->cells[i];
        if (!GD_IsWidgetEntry(e)) {
            continue;
        }
        if (e == widget || (is_table(e) && GD_FocusWidget(as_table(e), widget))) {
            select_index(table, i);
            return 1;
        }
    }
    return 0;
}

// Follows the selection down through nested tables to a widget that is not a table, or null where
// a table on the way has no widget selected.
Widget *GD_CurrentLeaf(Table *table) {
    Widget *e = selected_entry(table);
    if (e == nullptr) {
        return nullptr;
    }
    if (is_table(e)) {
        return GD_CurrentLeaf(as_table(e));
    }
    return e;
}

int GD_PageSelection(Table *table, int amount) {
    if (amount == 0) {
        return 0;
    }
    // The row heights read below must match the present cells, which may have changed since the
    // last layout.
    compute_layout(table);
    const int dir = amount < 0 ? -1 : 1;
    const int goal = amount < 0 ? -amount : amount;
    const int rows = table->row_count();
    int total = 0;
    int moved = 0;
    for (int row = table->sel_row; row >= 0 && row < rows;) {
        // The height of the row being left is added before the step. With rows of height 1, an
        // amount of 10 from row 5 reaches 10 on arriving at row 15 and stops there if it can be
        // focused. Otherwise the search goes on to the next row that can, and at the table's end
        // the last one found stays selected.
        total += table->row_heights[row];
        row += dir;
        const int col = nearest_column(table, row, table->sel_col);
        if (col >= 0) {
            select_cell(table, col, row);
            moved = 1;
            if (total >= goal) {
                break;
            }
        }
    }
    return moved;
}
