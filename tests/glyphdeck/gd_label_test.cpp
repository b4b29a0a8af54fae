/*
 * These tests check how a label turns its text into lines, a size and painted cells. Text is split
 * at newlines and measured in characters rather than bytes, the longest line gives the width, and
 * alignment pads the shorter lines against it. Positions and window widths are read only after
 * painting, which lays the widgets out.
 */
#include "gd_test_support.h"

using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class LabelTest : public NullToolkitTest {};

TEST_F(LabelTest, LinesAndWidth) {
    Label *l = GD_MakeLabel("abc\nfghij");
    EXPECT_EQ(l->line_count, 2);
    EXPECT_EQ(l->text_width, 5);
    GD_Measure(l);
    EXPECT_EQ(l->w, 5);
    EXPECT_EQ(l->h, 2);
    EXPECT_STREQ(l->lines[1], "fghij");
    // Even an empty text keeps one row, with a width of 0.
    GD_Relabel(l, "");
    GD_Measure(l);
    EXPECT_EQ(l->w, 0);
    EXPECT_EQ(l->h, 1);
    GD_Relabel(l, "\xC3\xA9t\xC3\xA9s"); // 4 characters in 6 bytes
    // Relabelling updates text_width by itself, whereas the checks of w and h above come after
    // GD_Measure.
    EXPECT_EQ(l->text_width, 4);
    // This label was never appended to a window, so the test disposes of it itself.
    GD_Dispose(l);
}

TEST_F(LabelTest, AlignmentPadsAgainstTheLongestLine) {
    Window *w = GD_OpenWindow(nullptr);
    // Ten characters make the content wider than the labels under test, so padding to a label's
    // own longest line differs from padding to the window.
    GD_Append(w, GD_MakeLabel("0123456789"));
    Label *centred = GD_MakeLabel("abc\nfghij");
    GD_AlignWidget(centred, ALIGN_CENTRE);
    // A hex escape runs on while hex digits follow. Here t and the newline end it, but a letter
    // from a to f straight after would be read as part of it.
    Label *accented = GD_MakeLabel("\xC3\xA9t\xC3\xA9\nabcdef");
    GD_AlignWidget(accented, ALIGN_CENTRE);
    Label *right = GD_MakeLabel("ab\nabcd");
    GD_AlignWidget(right, ALIGN_RIGHT);
    Label *left = GD_MakeLabel("xy");
    GD_AppendAll(w, centred, accented, right, left, nullptr);
    GD_PaintDesktop();
    EXPECT_EQ(centred->w, 5);
    EXPECT_EQ(Text(centred->x, centred->y, 5), " abc ");
    EXPECT_EQ(Text(centred->x, centred->y + 1, 5), "fghij");
    // Three characters in six cells leave three blanks, and the odd one goes to the right: one
    // before, two after. Counting the five bytes instead would leave no blank in front.
    EXPECT_EQ(Text(accented->x, accented->y, 6), " été  ");
    EXPECT_EQ(Text(right->x, right->y, 4), "  ab");
    // A left-aligned label fills the content width with trailing blanks.
    EXPECT_EQ(left->w, w->w);
    EXPECT_EQ(Text(left->x, left->y, w->w), "xy" + std::string(w->w - 2, ' '));
    EXPECT_EQ(GD_CellAttribute(left->x + w->w - 1, left->y), 0x1F);
}

TEST_F(LabelTest, InkColoursTheText) {
    Window *w = GD_OpenWindow(nullptr);
    Label *l = GD_MakeLabel("ink");
    GD_SetLabelInk(l, PAL_YELLOW);
    GD_Append(w, l);
    GD_PaintDesktop();
    // The low four bits are the text colour, here yellow (0xE). The high four stay at 1, the same
    // background as in the 0x1F of the test above.
    EXPECT_EQ(GD_CellAttribute(l->x, l->y), 0x1E);
    EXPECT_EQ(GD_CanFocus(l), 0);
}

} // namespace
