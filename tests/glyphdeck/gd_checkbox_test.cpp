/*
 * Binds check boxes to caller-owned integers and drives them through the top window with keys and
 * clicks, then repaints and reads the cells back. The bound integer is the only state: painting
 * derives the bullet from it, so a repaint is needed before the screen shows a toggle.
 */
#include "gd_editing_support.h"

using gdedit::CountRaise;
using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class CheckBoxTest : public NullToolkitTest {};

TEST_F(CheckBoxTest, ToggleStoresZeroThenOneWhateverTheOldValue) {
    // Any nonzero value shows as checked, so 5 starts checked and the first toggle stores 0.
    int32_t value = 5;
    int changes = 0;
    Window *window = OpenBareWindow(10, 5);
    CheckBox *box = GD_MakeCheckBox("Sound", &value);
    GD_Connect(box, "changed", CountRaise, &changes);
    GD_Append(window, box);
    Paint();
    EXPECT_EQ(Text(10, 5, 10), "(•) Sound ");
    Press(' ');
    EXPECT_EQ(value, 0);
    Paint();
    EXPECT_EQ(Text(10, 5, 10), "( ) Sound ");
    Press(KEY_ENTER);
    EXPECT_EQ(value, 1);
    ClickCell(14, 5);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(changes, 3);
    ClickCell(14, 5, GD_CLICK_RIGHT);
    ClickCell(14, 5, GD_CLICK_MIDDLE);
    Press('x');
    EXPECT_EQ(value, 0);
    EXPECT_EQ(changes, 3);
}

TEST_F(CheckBoxTest, InvertedBoxIsCheckedForZero) {
    int32_t value = 0;
    Window *window = OpenBareWindow(10, 5);
    GD_Append(window, GD_MakeInvertedCheckBox("Vertical", &value));
    Paint();
    EXPECT_EQ(Text(10, 5, 4), "(•) ");
    Press(' ');
    EXPECT_EQ(value, 1);
    Paint();
    EXPECT_EQ(Text(10, 5, 4), "( ) ");
}

TEST_F(CheckBoxTest, ColoursAndPaddingToTheLaidOutWidth) {
    int32_t value = 1;
    Window *window = OpenBareWindow(10, 5);
    CheckBox *box = GD_MakeCheckBox("On", &value);
    GD_Append(window, box);
    GD_Append(window, GD_MakeButton("A much wider button"));
    Paint();
    ASSERT_EQ(box->w, 19);
    // Measuring alone returns the box to its natural 7 columns: 4 for the bullet part, 2 for the
    // label and 1 blank. The next paint widens it to 19 again, columns 10 to 28.
    GD_Measure(box);
    EXPECT_EQ(box->w, 7);
    Paint();
    EXPECT_EQ(Text(10, 5, 20), "(•) On              ");
    // Brackets bright cyan, the bullet bright white, on the window's blue;
    // the label and its padding in the focus colour to the last column.
    EXPECT_EQ(GD_CellAttribute(10, 5), 0x1B);
    EXPECT_EQ(GD_CellAttribute(11, 5), 0x1F);
    EXPECT_EQ(GD_CellAttribute(12, 5), 0x1B);
    // The high four bits of an attribute are the background.
    EXPECT_EQ(GD_CellAttribute(14, 5) >> 4, PAL_GREY);
    EXPECT_EQ(GD_CellAttribute(28, 5) >> 4, PAL_GREY);
    EXPECT_EQ(GD_CellAttribute(29, 5) >> 4, PAL_BLUE);
}

} // namespace
