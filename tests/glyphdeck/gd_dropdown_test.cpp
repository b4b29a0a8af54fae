#include "gd_editing_support.h"

using gdedit::CountRaise;
using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

const char *const entries[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seventh"};

class DropdownTest : public NullToolkitTest {
  protected:
    int32_t value = 0;
    int changes = 0;
    Dropdown *list = nullptr;
    Window *owner = nullptr;

    // A list of n entries whose text starts at (12, row).
    void Place(int row, int n, int32_t initial) {
        value = initial;
        owner = OpenBareWindow(12, row);
        list = GD_MakeDropdown(&value, entries, n);
        GD_Connect(list, "changed", CountRaise, &changes);
        GD_Append(owner, list);
        Paint();
        ASSERT_EQ(list->x, 12);
        ASSERT_EQ(list->y, row);
    }
    Window *Popup() {
        Window *top = GD_TopWindow();
        return top != owner ? top : nullptr;
    }
};

TEST_F(DropdownTest, MeasuresTheLongestEntryAndShowsUnknownIndices) {
    Place(5, 8, 2);
    EXPECT_EQ(list->w, 7);
    EXPECT_EQ(Text(12, 5, 7), "Two    ");
    for (int32_t bad : {-1, 8, 1000}) {
        value = bad;
        Paint();
        EXPECT_EQ(Text(12, 5, 7), "???    ") << bad;
    }
}

struct Placement {
    int row;
    int n;
    int32_t initial;
    int frame_row;
};

class DropdownPlacementTest : public DropdownTest,
                              public ::testing::WithParamInterface<Placement> {};

TEST_P(DropdownPlacementTest, FrameRowAndChosenEntryOnTheListsRow) {
    const Placement p = GetParam();
    Place(p.row, p.n, p.initial);
    Press(KEY_ENTER);
    Window *popup = Popup();
    ASSERT_NE(popup, nullptr);
    Paint();
    EXPECT_EQ(popup->frame_y, p.frame_row);
    EXPECT_EQ(popup->frame_x, 10);
    EXPECT_EQ(popup->x, 12);
    // Entry k is on row frame + 1 + k.
    for (int k = 0; k < p.n; ++k) {
        EXPECT_EQ(Text(12, p.frame_row + 1 + k, static_cast<int>(std::strlen(entries[k]))),
                  entries[k]);
    }
    // Enter picks the entry under the cursor: the current one, or the first
    // when the variable names none.
    Press(KEY_ENTER);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(value, p.initial >= 0 && p.initial < p.n ? p.initial : 0);
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, DropdownPlacementTest,
                         ::testing::Values(Placement{10, 8, 3, 6},  // entry 3 on the list's row
                                           Placement{2, 8, 5, 1},   // not row -4
                                           Placement{20, 8, 0, 14}, // 22 - 8, not row 19
                                           Placement{10, 5, -1, 7}, // middle entry 5 / 2 on the row
                                           Placement{10, 5, 5, 7},  // out of range the same way
                                           Placement{1, 3, 0, 1},   // row 0 is the desktop title
                                           Placement{22, 1, 0, 21})); // one entry on the last row

TEST_F(DropdownTest, ChoosingWithKeysAndClicks) {
    Place(10, 8, 3);
    Press(KEY_ENTER);
    Paint();
    Press(KEY_DOWN);
    Press(KEY_ENTER);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(changes, 1);
    Paint();
    EXPECT_EQ(Text(12, 10, 4), "Four");
    // The already chosen entry still stores and raises.
    ClickCell(12, 10);
    ASSERT_NE(Popup(), nullptr);
    Paint();
    ClickCell(13, 10);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(changes, 2);
    // A click on another entry.
    ClickCell(12, 10);
    Paint();
    ClickCell(12, 8);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(changes, 3);
}

TEST_F(DropdownTest, EscapeClosesWithoutTouchingTheVariable) {
    Place(10, 8, 3);
    Press(KEY_ENTER);
    Paint();
    Press(KEY_DOWN);
    Press(KEY_ESC);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(changes, 0);
    // Other keys on the list itself are not used.
    EXPECT_EQ(GD_OfferKey(list, KEY_SPACE), 0);
    EXPECT_EQ(GD_OfferClick(list, 12, 10, GD_CLICK_RIGHT), 0);
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(DropdownTest, ClicksOutsideCloseWithInclusiveFarEdges) {
    Place(10, 8, 3);
    ClickCell(12, 10);
    Window *popup = Popup();
    ASSERT_NE(popup, nullptr);
    Paint();
    const int right = popup->x + popup->w; // just right of the content
    const int below = popup->y + popup->h; // just below it
    const int above = popup->y - 1;
    ClickCell(right, 10);
    EXPECT_EQ(Popup(), popup);
    ClickCell(14, below);
    EXPECT_EQ(Popup(), popup);
    EXPECT_EQ(changes, 0);
    ClickCell(right + 1, 10);
    EXPECT_EQ(Popup(), nullptr);

    for (const auto &cell :
         {std::pair{10, 10}, std::pair{11, 10}, std::pair{14, below + 1}, std::pair{14, above}}) {
        ClickCell(12, 10);
        ASSERT_NE(Popup(), nullptr);
        Paint();
        ClickCell(cell.first, cell.second, GD_CLICK_RIGHT);
        EXPECT_EQ(Popup(), nullptr) << cell.first << "," << cell.second;
    }
    EXPECT_EQ(value, 3);
    EXPECT_EQ(changes, 0);
}

} // namespace
