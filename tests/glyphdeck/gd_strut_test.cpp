/*
 * A strut of width 24 is put in a two-column table to show that it sets the column's width, leaves
 * its cells blank, and takes neither keys nor focus.
 */
#include "gd_test_support.h"

using gdtest::NullToolkitTest;

namespace {

class StrutTest : public NullToolkitTest {};

TEST_F(StrutTest, WidensItsColumnAndDrawsNothing) {
    Window *w = GD_OpenWindow(nullptr);
    Table *t = GD_MakeTable(2);
    Strut *s = GD_MakeStrut(24, 0);
    GD_AppendAll(t, s, GD_MakeLabel("b"), GD_MakeLabel("a"), GD_MakeLabel("c"), nullptr);
    GD_Append(w, t);
    GD_PaintDesktop();
    // Column 0 gets the strut's 24, not the 1 of "a" below it, and column 1 adds 1 for its labels.
    EXPECT_EQ(t->w, 25);
    EXPECT_EQ(GD_OfferKey(s, KEY_ENTER), 0);
    EXPECT_EQ(GD_CanFocus(s), 0);
    // Column 0 of the strut's row shows the window's blank background.
    EXPECT_EQ(gdtest::Text(t->x, t->y, 25), std::string(24, ' ') + "b");
    EXPECT_EQ(gdtest::Text(t->x, t->y + 1, 1), "a");
    EXPECT_EQ(gdtest::Text(t->x + 24, t->y + 1, 1), "c");
}

} // namespace
