// A table emptied and filled again, as the pages do with lists that change:
// the widget that lands in the selected cell has the focus and draws so.
#include "gd_editing_support.h"

using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::Press;
using gdtest::Attrs;
using gdtest::NullToolkitTest;

namespace {

class TableRefillTest : public NullToolkitTest {};

void Fill(Table *t, const char *prefix, int count) {
    for (int i = 0; i < count; ++i) {
        GD_Append(t, GD_MakeButton((std::string(prefix) + std::to_string(i)).c_str()));
    }
}

TEST_F(TableRefillTest, TheNewWidgetInTheSelectedCellHasTheFocus) {
    CLOSE_WINDOWS_AT_END();
    Window *window = OpenBareWindow(10, 5);
    Table *list = GD_MakeTable(1);
    Fill(list, "old", 4);
    GD_Append(window, list);
    GD_Append(window, GD_MakeButton("below"));
    Paint();
    Press(KEY_DOWN);
    Press(KEY_DOWN);
    ASSERT_EQ(list->sel_row, 3);
    Paint();
    const std::string focused = Attrs(10, 7, 4);

    GD_EmptyTable(list);
    Fill(list, "new", 4);
    Widget *selected = GD_CurrentLeaf(window);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->has_focus, 1);
    Paint();
    EXPECT_EQ(gdtest::Text(10, 7, 4), "new2");
    EXPECT_EQ(Attrs(10, 7, 4), focused);
    EXPECT_NE(Attrs(10, 6, 4), focused);
    // Only one widget is focused, and moving on takes the focus along.
    int count = 0;
    for (Widget *cell : list->cells) {
        count += GD_IsWidgetEntry(cell) && cell->has_focus ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
    Press(KEY_DOWN);
    EXPECT_EQ(selected->has_focus, 0);
    Paint();
    EXPECT_NE(Attrs(10, 7, 4), focused);
    EXPECT_EQ(Attrs(10, 8, 4), focused);

    // Refilled shorter, the drawing moves the selection back into the list.
    Press(KEY_UP);
    GD_EmptyTable(list);
    Fill(list, "few", 1);
    Paint();
    ASSERT_NE(GD_CurrentLeaf(window), nullptr);
    EXPECT_EQ(GD_CurrentLeaf(window)->has_focus, 1);
}

// In a window below the top one nothing gets the focus.
TEST_F(TableRefillTest, AnUnfocusedTableGivesNoFocus) {
    CLOSE_WINDOWS_AT_END();
    Window *window = OpenBareWindow(10, 5);
    Table *list = GD_MakeTable(1);
    Fill(list, "old", 3);
    GD_Append(window, list);
    Paint();
    Press(KEY_DOWN);
    GD_OpenWindow("On top");
    GD_EmptyTable(list);
    Fill(list, "new", 3);
    for (Widget *cell : list->cells) {
        EXPECT_EQ(GD_IsWidgetEntry(cell) ? cell->has_focus : 0, 0);
    }
}

} // namespace
