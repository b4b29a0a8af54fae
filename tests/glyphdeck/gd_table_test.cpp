/*
 * Tables are tested from storage up to input: how appended entries and markers fill the cell list,
 * how measuring and arranging turn it into widths and positions, and how keys, clicks and direct
 * calls move the selection. Row 0 of a table holds one strut per column, so the first entries land
 * in row 1, and the expected counts and rows include it. Layout tests measure before they arrange;
 * tests that need positions or a valid selection paint the desktop first.
 */
#include "gd_test_support.h"

using gdtest::NullToolkitTest;

namespace {

class TableTest : public NullToolkitTest {};

Widget *Entry(Table *t, int col, int row) {
    return t->cells[row * t->columns + col];
}

// The entry test comes first because null and the markers have no widget_kind to read.
bool IsStrut(Widget *w) {
    return GD_IsWidgetEntry(w) && w->widget_kind == &gd_strut_kind;
}

TEST_F(TableTest, FillsRowsAfterTheStrutRow) {
    Table *t = GD_MakeTable(2);
    ASSERT_EQ(t->cell_count(), 2);
    EXPECT_TRUE(IsStrut(Entry(t, 0, 0)));
    EXPECT_TRUE(IsStrut(Entry(t, 1, 0)));
    Label *a = GD_MakeLabel("aaaa");
    Label *b = GD_MakeLabel("bb");
    Label *c = GD_MakeLabel("cccccc");
    GD_AppendAll(t, a, b, c, nullptr);
    // Two struts and three labels. The last row counts although it is half full, which makes three
    // rows.
    EXPECT_EQ(t->cell_count(), 5);
    EXPECT_EQ(t->row_count(), 3);
    EXPECT_EQ(a->parent, t);
    GD_Measure(t);
    // Column 0 takes the wider of "aaaa" and "cccccc", column 1 the 2 of "bb". The strut row adds
    // nothing to the height.
    EXPECT_EQ(t->w, 6 + 2);
    EXPECT_EQ(t->h, 2);
    GD_Dispose(t);
}

TEST_F(TableTest, SpanningWidgetWidensOnlyItsFirstColumnAndOnlyWhenNeeded) {
    Table *t = GD_MakeTable(2);
    GD_AppendAll(t, GD_MakeLabel("12345"), GD_MakeLabel("123"), GD_MakeLabel("1234567"),
                 GD_SPAN_RIGHT, nullptr);
    GD_Measure(t);
    EXPECT_EQ(t->w, 8); // 5 + 3 already hold the 7 columns
    Label *wide = GD_MakeLabel("1234567890");
    GD_AppendAll(t, wide, GD_SPAN_RIGHT, nullptr);
    GD_Measure(t);
    EXPECT_EQ(t->w, 10);
    // The 10 columns of the label exceed 5 + 3 by 2, and the first column takes all of it: 5
    // becomes 7 and the second stays 3.
    EXPECT_EQ(t->col_widths[0], 7);
    EXPECT_EQ(t->col_widths[1], 3);
    t->x = 0;
    t->y = 0;
    GD_Arrange(t);
    EXPECT_EQ(wide->w, 10);
    GD_Dispose(t);
}

TEST_F(TableTest, SeparatorGetsARowOfItsOwnAndReplacesAPreviousOne) {
    Table *t = GD_MakeTable(3);
    Label *l = GD_MakeLabel("x");
    GD_Append(t, l);
    GD_Append(t, GD_MakeSeparator("First"));
    // Three struts, the label's row filled up with span markers, and the separator's own row. The
    // second separator takes over the first one's row, so the count stays at 9.
    ASSERT_EQ(t->cell_count(), 9);
    EXPECT_EQ(Entry(t, 1, 1), GD_SPAN_RIGHT);
    EXPECT_EQ(Entry(t, 2, 1), GD_SPAN_RIGHT);
    Separator *second = GD_MakeSeparator("Second");
    GD_Append(t, second);
    EXPECT_EQ(t->cell_count(), 9);
    EXPECT_EQ(Entry(t, 0, 2), second);
    EXPECT_EQ(second->parent, t);
    GD_Dispose(t);
}

TEST_F(TableTest, EmptyCellAndEndOfRow) {
    Table *t = GD_MakeTable(3);
    Label *a = GD_MakeLabel("a");
    Label *b = GD_MakeLabel("b");
    GD_AppendAll(t, a, GD_EMPTY_CELL, b, nullptr);
    EXPECT_EQ(Entry(t, 1, 1), nullptr);
    EXPECT_EQ(Entry(t, 2, 1), b);
    Label *c = GD_MakeLabel("c");
    // The first marker fills the row after "c"; the second finds the row complete and adds
    // nothing, so no blank row appears.
    GD_AppendAll(t, c, GD_END_OF_ROW, GD_END_OF_ROW, nullptr);
    EXPECT_EQ(t->cell_count(), 9);
    EXPECT_EQ(Entry(t, 2, 2), GD_SPAN_RIGHT);
    GD_Dispose(t);
}

TEST_F(TableTest, FixedColumnWidthsAreMinimums) {
    Table *t = GD_MakeTable(2);
    // One width is passed per column. They win here because each label is only 1 wide: 12 + 6 =
    // 18.
    GD_FixColumnWidths(t, 12, 6);
    GD_AppendAll(t, GD_MakeLabel("a"), GD_MakeLabel("b"), nullptr);
    GD_Measure(t);
    EXPECT_EQ(t->w, 18);
    GD_EmptyTable(t);
    EXPECT_EQ(t->cell_count(), 2);
    GD_Measure(t);
    EXPECT_EQ(t->w, 18); // the struts and their widths survive
    GD_Dispose(t);
}

TEST_F(TableTest, OneColumnWindowStretchesLeftAlignedWidgets) {
    Window *w = GD_OpenWindow("A title much wider than the widgets");
    Button *button = GD_MakeButton("OK");
    Label *centred = GD_MakeLabel("mid");
    GD_AlignWidget(centred, ALIGN_CENTRE);
    Label *right = GD_MakeLabel("r");
    GD_AlignWidget(right, ALIGN_RIGHT);
    GD_AppendAll(w, button, centred, right, nullptr);
    GD_PlaceWindow(w);
    // Only the widget left at its default alignment is stretched to the window's width; the
    // centred and right-aligned ones keep their own and are moved instead.
    EXPECT_EQ(button->w, w->w);
    EXPECT_EQ(button->x, w->x);
    EXPECT_EQ(centred->w, 3);
    EXPECT_EQ(centred->x, w->x + (w->w - 3) / 2);
    EXPECT_EQ(right->x, w->x + w->w - 1);
}

// A 3-column form: row 1 has buttons in columns 0 and 2, row 2 one in
// column 1.
struct Form {
    // The buttons are numbered in cell order, not by column: b[1] is in column 2 and b[2] in
    // column 1.
    Window *window;
    Table *t;
    Button *b[3];
};

Form MakeForm() {
    Form f{};
    f.window = GD_OpenWindow(nullptr);
    f.t = GD_MakeTable(3);
    f.b[0] = GD_MakeButton("zero");
    f.b[1] = GD_MakeButton("two");
    f.b[2] = GD_MakeButton("mid");
    GD_AppendAll(f.t, f.b[0], GD_MakeLabel("label"), f.b[1], GD_EMPTY_CELL, f.b[2], nullptr);
    GD_Append(f.window, f.t);
    GD_PaintDesktop();
    return f;
}

// From "mid" in column 1 the label straight above can't take the focus, and columns 0 and 2 are
// equally near, so the right one wins. A key returns 1 when the table used it, and 0 when there
// was nowhere to go.
TEST_F(TableTest, UpPrefersTheNearestColumnAndTheRightOnATie) {
    Form f = MakeForm();
    ASSERT_EQ(GD_FocusWidget(f.window, f.b[2]), 1);
    EXPECT_EQ(f.b[2]->has_focus, 1);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_UP), 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[1]);
    EXPECT_EQ(f.b[1]->has_focus, 1);
    EXPECT_EQ(f.b[2]->has_focus, 0);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_LEFT), 1); // skips the label
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[0]);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_LEFT), 0);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_DOWN), 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[2]);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_DOWN), 0);
}

TEST_F(TableTest, TabWalksInCellOrderWithoutWrapping) {
    Form f = MakeForm();
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[0]); // the drawing repaired the selection
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[1]);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[2]);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 0);
    // Shift held: a key seen with it makes the back end's modifier state.
    GD_NullQueueKey(KEY_SHIFT, GD_MOD_SHIFT);
    gdtest::DrainInput();
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 1);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[0]);
    EXPECT_EQ(GD_OfferKey(f.window, KEY_TAB), 0);
    // Releases Shift again, so that it doesn't stay held for the tests that follow.
    GD_NullQueueKey(KEY_SHIFT, 0);
    gdtest::DrainInput();
}

int presses = 0;
void CountPress(Widget *, void *) {
    ++presses;
}

TEST_F(TableTest, ClicksSelectFocusableWidgetsOnly) {
    Form f = MakeForm();
    // The counter is global, as the callback is a plain function, so it is reset before use.
    presses = 0;
    GD_Connect(f.b[1], "pressed", CountPress, nullptr);
    gdnull::ClickCell(f.b[1]->x, f.b[1]->y);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[1]);
    Widget *label = Entry(f.t, 1, 1);
    gdnull::ClickCell(label->x, label->y);
    // A click on the label leaves the selection on the button clicked before.
    EXPECT_EQ(GD_CurrentLeaf(f.window), f.b[1]);
    EXPECT_EQ(GD_OfferClick(f.t, -5, -5, GD_CLICK_LEFT), 0);
}

TEST_F(TableTest, ChangeColumnCountReflowsTheEntries) {
    Window *w = GD_OpenWindow(nullptr);
    Label *label = GD_MakeLabel("label");
    GD_Append(w, label);
    GD_ChangeColumnCount(w, 2);
    // A window without a title still starts with a separator row after its struts, which makes
    // three rows of two. The label's row is filled up with a span marker.
    ASSERT_EQ(w->cell_count(), 6);
    EXPECT_TRUE(IsStrut(Entry(w, 0, 0)));
    EXPECT_TRUE(IsStrut(Entry(w, 1, 0)));
    EXPECT_EQ(Entry(w, 0, 1)->widget_kind, &gd_separator_kind);
    EXPECT_EQ(Entry(w, 1, 1), GD_SPAN_RIGHT);
    EXPECT_EQ(Entry(w, 0, 2), label);
    EXPECT_EQ(Entry(w, 1, 2), GD_SPAN_RIGHT);

    Table *t = GD_MakeTable(3);
    Label *keep = GD_MakeLabel("keep");
    GD_AppendAll(t, keep, GD_MakeLabel("b"), GD_MakeLabel("gone"), GD_MakeLabel("short"), nullptr);
    // Each row loses what stood past the new last column: "keep" and "b" stay in row 1, "gone"
    // goes, and "short" starts row 2 instead of moving up.
    GD_ChangeColumnCount(t, 2); // the sanitizers check that "gone" was freed
    ASSERT_EQ(t->cell_count(), 2 + 2 + 1);
    EXPECT_EQ(Entry(t, 0, 1), keep);
    GD_Dispose(t);
}

TEST_F(TableTest, FocusWidgetAndCurrentLeafReachIntoNestedTables) {
    Window *w = GD_OpenWindow(nullptr);
    Button *outer = GD_MakeButton("outer");
    Button *inner1 = GD_MakeButton("in1");
    Button *inner2 = GD_MakeButton("in2");
    Table *row = GD_MakeRow(inner1, inner2, nullptr);
    GD_AppendAll(w, outer, row, nullptr);
    GD_PaintDesktop();
    EXPECT_EQ(GD_CurrentLeaf(w), outer);
    ASSERT_EQ(GD_FocusWidget(w, inner2), 1);
    EXPECT_EQ(GD_CurrentLeaf(w), inner2);
    EXPECT_EQ(inner2->has_focus, 1);
    EXPECT_EQ(outer->has_focus, 0);
    Button *stranger = GD_MakeButton("x");
    EXPECT_EQ(GD_FocusWidget(w, stranger), 0);
    // A widget that was never appended has no table to free it, so the test does.
    GD_Dispose(stranger);
    // Up from the inner row: the inner table does not use it, the window does.
    EXPECT_EQ(GD_OfferKey(w, KEY_UP), 1);
    EXPECT_EQ(GD_CurrentLeaf(w), outer);
}

TEST_F(TableTest, PageSelectionMovesByRowsOfHeight) {
    Table *t = GD_MakeTable(1);
    Button *buttons[20];
    for (Button *&b : buttons) {
        b = GD_MakeButton("b");
        GD_Append(t, b);
    }
    // The buttons fill rows 1 to 20, each one line high. Paging 9 from row 1 gives 10, 100 more
    // stops at row 20, and 4 back gives 16. The result is 0 when the selection did not move.
    t->sel_row = 1;
    EXPECT_EQ(GD_PageSelection(t, 0), 0);
    EXPECT_EQ(GD_PageSelection(t, 9), 1);
    EXPECT_EQ(t->sel_row, 10);
    EXPECT_EQ(GD_PageSelection(t, 100), 1);
    EXPECT_EQ(t->sel_row, 20);
    EXPECT_EQ(GD_PageSelection(t, 5), 0);
    EXPECT_EQ(GD_PageSelection(t, -4), 1);
    EXPECT_EQ(t->sel_row, 16);
    GD_Dispose(t);
}

TEST_F(TableTest, SelectabilitySearchesAndMovesTheSelection) {
    Table *t = GD_MakeTable(1);
    GD_Append(t, GD_MakeLabel("no"));
    EXPECT_EQ(GD_CanFocus(t), 0);
    Button *b = GD_MakeButton("yes");
    GD_Append(t, b);
    EXPECT_EQ(GD_CanFocus(t), 1);
    // The question has a side effect: the search leaves the selection on the button it found in
    // row 2, past the struts and the label.
    EXPECT_EQ(t->sel_row, 2);
    GD_Dispose(t);
}

} // namespace
