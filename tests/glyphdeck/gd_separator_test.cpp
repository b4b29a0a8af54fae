/*
 * Rules are checked as they appear on screen: each test lays out or places a separator by hand,
 * paints, and reads the characters and attributes back from the null back end's cells. Measuring
 * comes before painting, because the paint may set a new width.
 */
#include "gd_test_support.h"

using gdtest::Attrs;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class SeparatorTest : public NullToolkitTest {};

TEST_F(SeparatorTest, RuleJoinsTheFrameAndShowsItsHeading) {
    Window *w = GD_OpenWindow(nullptr);
    GD_Append(w, GD_MakeLabel("0123456789012"));
    Separator *plain = GD_MakeSeparator(nullptr);
    GD_Append(w, plain);
    GD_Append(w, GD_MakeLabel("x"));
    Separator *titled = GD_MakeSeparator("Server");
    GD_Append(w, titled);
    GD_Measure(titled);
    // The heading asks for its 6 letters and a space on either side. A rule without a heading asks
    // for no width, so it can't widen its window.
    EXPECT_EQ(titled->w, 8);
    GD_Measure(plain);
    EXPECT_EQ(plain->w, 0);
    GD_PaintDesktop();
    const int fx = w->frame_x;
    EXPECT_EQ(
        Text(fx, plain->y, w->frame_w), "├" + [] {
            std::string s;
            for (int i = 0; i < 25; ++i) {
                s += "─";
            }
            return s;
        }() + "┤");
    EXPECT_EQ(Text(fx, titled->y, 12), "├─ Server ──");
    // The joint, one dash and a space come before the heading, so its first letter is at frame_x +
    // 3.
    EXPECT_EQ(Attrs(fx + 3, titled->y, 2), "1A 1A");
    EXPECT_EQ(Attrs(fx + 1, titled->y, 1), "1B");
    GD_RelabelSeparator(titled, nullptr);
    GD_PaintDesktop();
    EXPECT_EQ(Text(fx, titled->y, 4), "├───");
}

// The rule skips cells already written: the label holds columns 2 to 6, so dashes fill column 1
// and columns 7 to 18 between the joints.
TEST_F(SeparatorTest, RuleKeepsWhatALabelDrewOnItsRow) {
    GD_PaintFrame(nullptr, 0, 0, 20, 5);
    GD_SetCursor(2, 2);
    GD_PrintClipped("label");
    Separator *s = GD_MakeSeparator(nullptr);
    s->x = 2;
    s->y = 2;
    s->w = 16;
    s->h = 1;
    GD_Paint(s);
    EXPECT_EQ(Text(0, 2, 20), "├─label────────────┤");
    GD_Dispose(s);
}

} // namespace
