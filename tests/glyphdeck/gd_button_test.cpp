/*
 * Checks how a button is activated and painted. Keys and clicks are offered straight to the
 * widget, which answers 1 when it uses them, and painted cells are read back from the screen. The
 * callback adds the integer behind its data pointer to a shared total, so a test resets that total
 * before counting presses.
 */
#include "gd_test_support.h"

using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class ButtonTest : public NullToolkitTest {};

int presses = 0;
void Count(Widget *, void *data) {
    presses += *static_cast<int *>(data);
}

TEST_F(ButtonTest, EnterAndLeftClickPressSpaceDoesNot) {
    int one = 1;
    Button *b = GD_MakeCallbackButton("Start", Count, &one);
    GD_Measure(b);
    EXPECT_EQ(b->w, 5);
    EXPECT_EQ(b->h, 1);
    presses = 0;
    EXPECT_EQ(GD_OfferKey(b, KEY_SPACE), 0);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(GD_OfferKey(b, KEY_ENTER), 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(GD_OfferClick(b, 0, 0, GD_CLICK_LEFT), 1);
    EXPECT_EQ(GD_OfferClick(b, 0, 0, GD_CLICK_RIGHT), 0);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(GD_CanFocus(b), 1);
    GD_Dispose(b);
    Button *plain = GD_MakeCallbackButton("x", nullptr, nullptr);
    // Enter counts as used even with no callback to run.
    EXPECT_EQ(GD_OfferKey(plain, KEY_ENTER), 1);
    GD_Dispose(plain);
}

TEST_F(ButtonTest, DrawsItsLabelAsBytesAcrossItsWidth) {
    Window *w = GD_OpenWindow("A wide window title");
    // The label is raw code page 437, where byte 0xB0 is ░; as UTF-8 it would be an invalid
    // sequence.
    Button *b = GD_MakeButton("Go\xB0");
    GD_Append(w, b);
    GD_Append(w, GD_MakeButton("Other"));
    GD_PaintDesktop();
    EXPECT_EQ(b->w, w->w);
    EXPECT_EQ(Text(b->x, b->y, 4), "Go░ ");
    EXPECT_EQ(GD_CellAttribute(b->x + b->w - 1, b->y), 0x7F); // focus bar to the end
    GD_RelabelButton(b, "New");
    GD_PaintDesktop();
    EXPECT_EQ(Text(b->x, b->y, 4), "New ");
}

} // namespace
