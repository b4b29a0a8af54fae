/*
 * Drives radio buttons with keys and clicks, then checks the bound variable, the raised signals
 * and the painted cells. Buttons bound to the same variable act as one group, and the one whose
 * own value equals the variable shows the mark. The signal handler writes to file-level state that
 * outlives a test, so a test that counts must zero it first.
 */
#include "gd_editing_support.h"

using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class RadioTest : public NullToolkitTest {};

int selections = 0;
Widget *last_selected = nullptr;
void Selected(Widget *w, void *) {
    ++selections;
    last_selected = w;
}

TEST_F(RadioTest, OneGroupOnOneVariable) {
    // 7 matches none of the values 0 to 2, so the group starts with no mark.
    int32_t value = 7;
    Window *window = OpenBareWindow(10, 5);
    RadioButton *buttons[3];
    const char *labels[3] = {"Low", "Mid", "High"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = GD_MakeRadioButton(labels[i], &value, i);
        GD_Connect(buttons[i], "selected", Selected, nullptr);
        GD_Append(window, buttons[i]);
    }
    selections = 0;
    Paint();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(10, 5 + i, 3), "( )") << i;
    }
    // Down only moves the focus to the second button; Enter then selects it and stores its value,
    // 1.
    Press(KEY_DOWN);
    Press(KEY_ENTER);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(last_selected, buttons[1]);
    Paint();
    EXPECT_EQ(Text(10, 5, 3), "( )");
    EXPECT_EQ(Text(10, 6, 3), "(•)");
    EXPECT_EQ(Text(10, 7, 3), "( )");

    // Already selected: nothing raised, the key still used.
    EXPECT_EQ(GD_OfferKey(buttons[1], KEY_SPACE), 1);
    EXPECT_EQ(selections, 1);

    // Row 7 is the third button (5 + 2); a right click there leaves the variable alone.
    ClickCell(12, 7, GD_CLICK_RIGHT);
    EXPECT_EQ(value, 1);
    ClickCell(12, 7);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(GD_OfferKey(buttons[2], KEY_TAB), 0);
}

TEST_F(RadioTest, LeavesItsLastColumnUntouched) {
    int32_t value = 0;
    Window *window = OpenBareWindow(10, 5);
    RadioButton *radio = GD_MakeRadioButton("On", &value, 0);
    GD_Append(window, radio);
    GD_Append(window, GD_MakeButton("A wide button"));
    Paint();
    // "(•) On" needs 6 cells, but the column is as wide as the 13-character button, so the radio
    // button is stretched over columns 10 to 22.
    ASSERT_EQ(radio->w, 13);
    // The window's background shows in the last column.
    EXPECT_EQ(GD_CellAttribute(21, 5) >> 4, PAL_GREY);
    EXPECT_EQ(GD_CellAttribute(22, 5) >> 4, PAL_BLUE);
    EXPECT_EQ(Text(10, 5, 13), "(•) On       ");
}

} // namespace
