#include "gd_editing_support.h"

#include <string>

using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

std::string RowLabel(int i, int width) {
    std::string s = "Row " + std::to_string(i);
    s.resize(static_cast<size_t>(width), '.');
    return s;
}

// A one-column table of rows buttons, each width wide.
Table *MakeList(int rows, int width) {
    Table *t = GD_MakeTable(1);
    for (int i = 0; i < rows; ++i) {
        GD_Append(t, GD_MakeButton(RowLabel(i, width).c_str()));
    }
    return t;
}

class ScrollPaneTest : public NullToolkitTest {
  protected:
    ScrollPane *pane = nullptr;
    Window *window = nullptr;
    ScrollPane *Show(int w, int h, Widget *content) {
        window = OpenBareWindow(4, 3);
        pane = GD_MakeScrollPane(w, h, content);
        GD_Append(window, pane);
        Paint();
        return pane;
    }
    Table *List() { return static_cast<Table *>(pane->content_widget); }
};

TEST_F(ScrollPaneTest, OnlyAVerticalBarForATallTable) {
    Show(70, 10, MakeList(25, 60));
    EXPECT_EQ(pane->w, 71);
    EXPECT_EQ(pane->h, 10);
    EXPECT_EQ(Text(4 + 70, 3, 1), "↑");
    EXPECT_EQ(Text(4 + 70, 3 + 9, 1), "↓");
    EXPECT_EQ(Text(4, 3, 6), "Row 0.");
    EXPECT_EQ(Text(4, 12, 6), "Row 9.");
    // The eleventh row is clipped away: the window's own bottom shows.
    EXPECT_NE(Text(4, 13, 6), "Row 10");
}

TEST_F(ScrollPaneTest, WidthZeroFollowsTheContent) {
    Show(0, 10, MakeList(5, 40));
    EXPECT_EQ(pane->view_w, 40);
    EXPECT_EQ(pane->w, 40);
    EXPECT_EQ(pane->h, 10);
    EXPECT_EQ(pane->content_widget->h, 10); // stretched to the view
    GD_Append(List(), GD_MakeButton(std::string(55, 'w').c_str()));
    Paint();
    EXPECT_EQ(pane->view_w, 55);
    EXPECT_EQ(pane->h, 10); // never a horizontal bar
}

TEST_F(ScrollPaneTest, DownPastTheLastVisibleRowScrollsByOne) {
    Show(30, 10, MakeList(30, 20));
    for (int i = 0; i < 9; ++i) {
        Press(KEY_DOWN);
    }
    Paint();
    EXPECT_EQ(pane->scroll_y, 0);
    Press(KEY_DOWN);
    Paint();
    EXPECT_EQ(pane->scroll_y, 1);
    EXPECT_EQ(Text(4, 12, 6), "Row 10");
    EXPECT_EQ(GD_CurrentLeaf(List())->y, 12);
    EXPECT_EQ(Text(4, 3, 5), "Row 1");
    // Back up to the top row of the view and one more.
    for (int i = 0; i < 10; ++i) {
        Press(KEY_UP);
        Paint();
    }
    EXPECT_EQ(pane->scroll_y, 0);
    EXPECT_EQ(Text(4, 3, 5), "Row 0");
}

TEST_F(ScrollPaneTest, PageDownAndUpMoveTheSelectionAndKeepItInView) {
    Show(30, 10, MakeList(30, 20));
    Press(KEY_PGDN);
    Paint();
    Widget *leaf = GD_CurrentLeaf(List());
    EXPECT_EQ(List()->sel_row, 1 + 9); // the first row is the table's strut
    EXPECT_GE(leaf->y, 3);
    EXPECT_LT(leaf->y + leaf->h, 3 + 10 + 1);
    for (int i = 0; i < 5; ++i) {
        Press(KEY_PGDN);
        Paint();
        leaf = GD_CurrentLeaf(List());
        EXPECT_GE(leaf->y, 3);
        EXPECT_LE(leaf->y + leaf->h, 13);
    }
    EXPECT_EQ(Text(4, 12, 6), "Row 29");
    EXPECT_EQ(pane->scroll_y, 20);
    Press(KEY_PGUP);
    Paint();
    leaf = GD_CurrentLeaf(List());
    EXPECT_EQ(leaf->y, 3);
}

TEST_F(ScrollPaneTest, ThePaneScrollsByItselfOverUnselectableContent) {
    Table *t = GD_MakeTable(1);
    for (int i = 0; i < 30; ++i) {
        GD_Append(t, GD_MakeLabel(RowLabel(i, 50).c_str()));
    }
    Show(20, 8, t);
    EXPECT_EQ(GD_CanFocus(pane), 1);
    EXPECT_EQ(pane->h, 9); // a horizontal bar under the view
    EXPECT_EQ(pane->w, 21);
    Press(KEY_DOWN);
    Press(KEY_RIGHT);
    Press(KEY_RIGHT);
    Paint();
    EXPECT_EQ(pane->scroll_y, 1);
    EXPECT_EQ(pane->scroll_x, 2);
    EXPECT_EQ(Text(4, 3, 4), "w 1.");
    Press(KEY_PGDN);
    EXPECT_EQ(pane->scroll_y, 9);
    for (int i = 0; i < 5; ++i) {
        Press(KEY_PGDN);
    }
    EXPECT_EQ(pane->scroll_y, 22);
    Press(KEY_LEFT);
    Press(KEY_LEFT);
    Press(KEY_LEFT);
    EXPECT_EQ(pane->scroll_x, 0);
    // Escape is not the pane's: the window's action gets it... here none.
    EXPECT_EQ(GD_OfferKey(pane, KEY_ESC), 0);
}

TEST_F(ScrollPaneTest, EscapeReachesTheWindowsActions) {
    Window *w = GD_OpenWindow("Keys");
    GD_Append(w, GD_MakeScrollPane(30, 5, MakeList(20, 10)));
    Paint();
    Press(KEY_DOWN);
    Press(KEY_ESC);
    EXPECT_EQ(GD_TopWindow(), nullptr);
}

TEST_F(ScrollPaneTest, WheelMovesByThreeAndTheClampUndoesOvershoot) {
    Show(30, 10, MakeList(25, 20));
    ClickCell(6, 5, GD_WHEEL_DOWN);
    EXPECT_EQ(pane->scroll_y, 3);
    for (int i = 0; i < 6; ++i) {
        ClickCell(6, 5, GD_WHEEL_DOWN);
    }
    // Every click lays the window out first, which clamps: 15, then 3 more.
    EXPECT_EQ(pane->scroll_y, 18);
    Paint();
    EXPECT_EQ(pane->scroll_y, 15);
    EXPECT_EQ(Text(4, 12, 6), "Row 24");
    ClickCell(6, 5, GD_WHEEL_UP);
    Paint();
    EXPECT_EQ(pane->scroll_y, 12);
}

TEST_F(ScrollPaneTest, WheelScrollsSidewaysWithoutAVerticalBar) {
    Show(20, 0, MakeList(3, 50));
    ClickCell(6, 4, GD_WHEEL_DOWN);
    Paint();
    EXPECT_EQ(pane->scroll_x, 3);
    EXPECT_EQ(pane->scroll_y, 0);
}

TEST_F(ScrollPaneTest, ClicksOnTheVerticalBar) {
    Table *t = GD_MakeTable(1);
    for (int i = 0; i < 100; ++i) {
        GD_Append(t, GD_MakeLabel(RowLabel(i, 10).c_str()));
    }
    Show(10, 10, t);
    ASSERT_EQ(t->h, 100);
    const int bar = 4 + 10;
    ClickCell(bar, 3 + 5); // half-way down the track
    EXPECT_EQ(pane->scroll_y, (4 * 90 + 6) / 7);
    Paint();
    EXPECT_EQ(Text(4, 3, 7), "Row " + std::to_string(pane->scroll_y) + ".");
    ClickCell(bar, 3 + 9); // down arrow
    EXPECT_EQ(pane->scroll_y, 53);
    ClickCell(bar, 3); // up arrow
    ClickCell(bar, 3);
    EXPECT_EQ(pane->scroll_y, 51);
    ClickCell(bar, 3 + 1); // the top of the track
    EXPECT_EQ(pane->scroll_y, 0);
    ClickCell(bar, 3 + 8); // the bottom of the track
    EXPECT_EQ(pane->scroll_y, 90);
    // The knob follows.
    Paint();
    EXPECT_EQ(GD_CellCharacter(bar, 3 + 8), 219);
}

TEST_F(ScrollPaneTest, ClicksOnTheHorizontalBarAndThroughToTheContent) {
    int presses = 0;
    Table *t = GD_MakeTable(1);
    Button *b = GD_MakeButton(std::string(40, 'b').c_str());
    GD_Connect(b, "pressed", gdedit::CountRaise, &presses);
    GD_Append(t, b);
    Show(10, 2, t);
    EXPECT_EQ(pane->h, 3);
    const int bar_row = 3 + 2;
    ClickCell(4 + 9, bar_row); // right arrow
    EXPECT_EQ(pane->scroll_x, 1);
    ClickCell(4, bar_row); // left arrow
    EXPECT_EQ(pane->scroll_x, 0);
    ClickCell(4 + 4, bar_row);
    EXPECT_EQ(pane->scroll_x, (3 * 30 + 6) / 7);
    Paint();
    ClickCell(5, 3);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollPaneTest, WithoutContent) {
    ScrollPane *empty = GD_MakeScrollPane(5, 5, nullptr);
    GD_Measure(empty);
    EXPECT_EQ(empty->w, 5);
    EXPECT_EQ(GD_CanFocus(empty), 0);
    EXPECT_EQ(GD_OfferKey(empty, KEY_DOWN), 0);
    EXPECT_EQ(GD_OfferClick(empty, 0, 0, GD_CLICK_LEFT), 0);
    GD_Dispose(empty);
}

TEST_F(ScrollPaneTest, ShrinkingContentScrollsBack) {
    Show(30, 10, MakeList(40, 20));
    for (int i = 0; i < 35; ++i) {
        Press(KEY_DOWN);
    }
    Paint();
    EXPECT_EQ(pane->scroll_y, 26);
    GD_EmptyTable(List());
    for (int i = 0; i < 12; ++i) {
        GD_Append(List(), GD_MakeButton(RowLabel(i, 20).c_str()));
    }
    Paint();
    EXPECT_EQ(pane->scroll_y, 2);
}

// The pane's cell is taller and wider than its view (a tall label beside it,
// a wide one below): clicks there, over content the view does not show,
// go nowhere; inside the view they still reach the content.
TEST_F(ScrollPaneTest, ClicksOutsideTheViewReachNothingHidden) {
    int32_t ticks[8] = {};
    Table *list = GD_MakeTable(1);
    for (int32_t &tick : ticks) {
        GD_Append(list, GD_MakeCheckBox("hidden?", &tick));
    }
    window = OpenBareWindow(4, 3);
    Table *form = GD_MakeTable(2);
    pane = GD_MakeScrollPane(12, 3, list);
    GD_AppendAll(form, pane, GD_MakeLabel("a\nb\nc\nd\ne\nf\ng"),
                 GD_MakeLabel("a label wider than the view"), GD_EMPTY_CELL);
    GD_Append(window, form);
    Paint();
    ASSERT_EQ(pane->y, 3);
    ASSERT_EQ(pane->h, 7); // the cell's height; the view is 3 rows
    ASSERT_EQ(pane->w, 27);
    struct Case {
        int x, y;
    };
    for (Case c : {Case{5, 6}, Case{5, 8}, Case{10, 9}, Case{20, 4}, Case{26, 6}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ClickCell(c.x, c.y);
        Paint();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(ticks[i], 0) << i;
        }
    }
    ClickCell(5, 4);
    EXPECT_EQ(ticks[1], 1);
    EXPECT_EQ(Text(4, 6, 12).find("hidden"), std::string::npos);
}

} // namespace

namespace {

// A widget of one cell's height that counts how often it is measured and
// drawn, and draws its letter.
struct CountingWidget : Widget {
    char letter = 'x';
    int measures = 0;
    int draws = 0;
};

void counting_measure(Widget *widget) {
    auto *c = static_cast<CountingWidget *>(widget);
    ++c->measures;
    c->w = 6;
    c->h = 1;
}

void counting_draw(Widget *widget) {
    auto *c = static_cast<CountingWidget *>(widget);
    ++c->draws;
    const char text[2] = {c->letter, '\0'};
    GD_SetCursor(c->x, c->y);
    GD_PrintClipped(text);
}

void counting_destroy(Widget *) {}

const WidgetKind counting_kind = {
    GD_FocusNever,    counting_measure, counting_draw, nullptr,
    counting_destroy, nullptr,          nullptr,       nullptr,
};

CountingWidget *MakeCounting(char letter) {
    auto *c = new CountingWidget;
    GD_WidgetSetup(c, &counting_kind);
    c->letter = letter;
    return c;
}

TEST_F(ScrollPaneTest, AppendingARowBelowTheViewCostsOnlyThatRow) {
    // A list of fixed rows, two columns, taller than its view of 3 rows.
    Table *list = GD_MakeTable(2);
    GD_FixColumnWidths(list, 8, 8);
    GD_FixRowLayout(list);
    std::vector<CountingWidget *> old;
    for (int i = 0; i < 10; ++i) {
        for (char letter : {'a', 'b'}) {
            old.push_back(MakeCounting(static_cast<char>(letter + (i % 20))));
            GD_Append(list, old.back());
        }
    }
    Show(16, 3, list);
    EXPECT_EQ(Text(4, 3, 10), "a       b ");
    // Only the rows in view are drawn.
    for (size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(old[i]->draws, i < 6 ? 1 : 0) << i;
    }
    GD_ResetPresentStats();
    for (CountingWidget *c : old) {
        c->measures = c->draws = 0;
    }
    CountingWidget *left = MakeCounting('y');
    CountingWidget *right = MakeCounting('z');
    GD_AppendAll(list, left, right);
    Paint();
    // The new row is measured once (and not again by the placing); no
    // earlier row is measured, and nothing outside the view is drawn or
    // rendered.
    EXPECT_EQ(left->measures, 1);
    EXPECT_EQ(right->measures, 1);
    EXPECT_EQ(left->draws + right->draws, 0);
    for (size_t i = 0; i < old.size(); ++i) {
        EXPECT_EQ(old[i]->measures, 0) << i;
    }
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 0u);
    EXPECT_EQ(left->y, pane->y + 10);
    EXPECT_EQ(right->x, left->x + 8);
    // Scrolled to the end, the new row shows where a layout from scratch
    // puts it.
    for (int i = 0; i < 10; ++i) {
        Press(KEY_DOWN);
    }
    Paint();
    EXPECT_EQ(Text(4, 5, 10), "y       z ");
    EXPECT_GT(left->draws, 0);
}

TEST_F(ScrollPaneTest, AWiderRowLaysOutTheFixedRowsAfresh) {
    Table *list = GD_MakeTable(2);
    GD_FixRowLayout(list);
    GD_AppendAll(list, GD_MakeLabel("one"), GD_MakeLabel("1"));
    Show(30, 3, list);
    Label *wide = GD_MakeLabel("a wider one");
    GD_AppendAll(list, wide, GD_MakeLabel("2"));
    Paint();
    // The second column moved right for every row, as from scratch.
    EXPECT_EQ(Text(4, 3, 13), "one        1 ");
    EXPECT_EQ(Text(4, 4, 13), "a wider one2 ");
    EXPECT_EQ(list->w, 30);
}

} // namespace
