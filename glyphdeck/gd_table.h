// The table: a grid of widgets in a fixed number of columns, filled row after
// row, with keyboard navigation between its cells and mouse hit testing.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstddef>
#include <vector>

// Special entries. GD_SPAN_RIGHT is stored: the widget to its left extends
// over this cell. GD_EMPTY_CELL and GD_END_OF_ROW are only accepted when
// adding.
extern Widget *const GD_SPAN_RIGHT;
extern Widget *const GD_EMPTY_CELL;
extern Widget *const GD_END_OF_ROW;

struct Table : Widget {
    std::vector<Widget *> cells; // row after row; the last row may be short
    int columns = 1;
    int sel_col = 0;
    int sel_row = 0;

    // Column widths and row heights of the last layout, kept so that laying
    // out again allocates nothing.
    std::vector<int> col_widths;
    std::vector<int> row_heights;

    // With fixed rows (GD_FixRowLayout) a layout goes on from the last one:
    // the cells already counted in it, the column widths that widgets of a
    // single column asked for and the widths it ended with, and where the
    // rows were last placed.
    bool rows_fixed = false;
    int laid_cells = 0;
    std::vector<int> single_widths;
    std::vector<int> laid_widths;
    int placed_cells = 0;
    int placed_x = 0, placed_y = 0, placed_w = 0, placed_bottom = 0;
    std::vector<int> placed_widths;

    int cell_count() const { return static_cast<int>(cells.size()); }
    int row_count() const { return (cell_count() + columns - 1) / columns; }
};

extern const WidgetKind gd_table_kind;

// True for an entry that is a widget: neither empty nor a marker.
bool GD_IsWidgetEntry(const Widget *entry);

Table *GD_MakeTable(int columns);
void GD_TableSetup(Table *table, int columns);
void GD_Append(Table *table, Widget *entry);
// Appends count entries, stopping early at the first none.
void GD_AppendList(Table *table, Widget *const *entries, size_t count);
Table *GD_MakeRowList(Widget *const *widgets, size_t count);
void GD_FixColumnWidthsList(Table *table, const int *widths, size_t count);
void GD_ChangeColumnCount(Table *table, int columns);
void GD_EmptyTable(Table *table);
int GD_FocusWidget(Table *table, Widget *widget);
Widget *GD_CurrentLeaf(Table *table);
int GD_PageSelection(Table *table, int amount);
// For a table whose widgets keep their sizes once added, such as a list
// that only grows: laying it out after rows were appended measures and
// places the new rows only (all rows again when a new one widens a column,
// or when the table moved). Emptying, re-flowing or fixing its columns
// starts afresh.
void GD_FixRowLayout(Table *table);

// GD_AppendAll (table, entry, ..., none): the entries up to the first none.
template <typename... Entries> void GD_AppendAll(Table *table, Entries... entries) {
    Widget *const list[] = {static_cast<Widget *>(entries)..., nullptr};
    GD_AppendList(table, list, sizeof...(entries));
}

// GD_MakeRow (widget, ..., none): a table of one row with a column per widget.
template <typename... Widgets> Table *GD_MakeRow(Widgets... widgets) {
    Widget *const list[] = {static_cast<Widget *>(widgets)..., nullptr};
    return GD_MakeRowList(list, sizeof...(widgets));
}

// GD_FixColumnWidths (table, width of column 0, width of column 1, ...).
template <typename... Widths> void GD_FixColumnWidths(Table *table, Widths... widths) {
    const int list[] = {static_cast<int>(widths)..., 0};
    GD_FixColumnWidthsList(table, list, sizeof...(widths));
}
