/*
 * Exercises the drawing layer from single characters up to frames and scroll bars, reading back
 * characters and attributes from the cell screen. Output starts at a shared cursor and uses the
 * current ink and paper, cut to the top of a clip stack, so each test sets the cursor first and
 * pairs its pushes with pops. The UTF-8 routines need no screen and are tested without the
 * fixture.
 */
#include "gd_test_support.h"

#include <cstring>

using gdtest::NullToolkitTest;

namespace {

int Char(int x, int y) {
    return GD_CellCharacter(x, y);
}

class DrawTest : public NullToolkitTest {};

TEST_F(DrawTest, WriteCharAtTheLastCellScrollsTheScreen) {
    GD_SetCursor(5, 1);
    GD_WriteChar('Q'); // will move up to row 0
    GD_SetInk(PAL_YELLOW);
    GD_SetPaper(PAL_BLUE, 0);
    GD_SetCursor(79, 24);
    GD_WriteChar('Z');
    int x, y;
    GD_GetCursor(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(Char(5, 0), 'Q');
    EXPECT_EQ(Char(79, 23), 'Z');
    // Paper is in the high four bits and ink in the low four: blue 1 and yellow 14 give 0x1E.
    EXPECT_EQ(GD_CellAttribute(79, 23), 0x1E);
    // The new bottom row is blank in the current colours.
    EXPECT_EQ(Char(79, 24), ' ');
    EXPECT_EQ(GD_CellAttribute(0, 24), 0x1E);
}

TEST_F(DrawTest, BackspaceAndNewlineMoveTheCursorOnly) {
    GD_SetCursor(0, 3);
    // Code 8 is backspace; at column 0 it stays there instead of going to -1 or to the row above.
    GD_WriteChar(8);
    int x, y;
    GD_GetCursor(&x, &y);
    EXPECT_EQ(x, 0);
    GD_SetCursor(7, 3);
    GD_WriteChar(10);
    GD_GetCursor(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 4);
    // A cell never written holds 0, not a space, which shows that the newline drew nothing.
    EXPECT_EQ(Char(7, 3), 0);
}

TEST_F(DrawTest, PrintClippedStopsAtTheScreenEdgeButAdvancesFully) {
    GD_SetCursor(75, 2);
    GD_PrintClipped("0123456789");
    EXPECT_EQ(gdtest::Text(75, 2, 5), "01234");
    int x, y;
    GD_GetCursor(&x, &y);
    // All ten characters count, 75 + 10 = 85, though only five fit before column 80.
    EXPECT_EQ(x, 85);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(Char(0, 3), 0); // nothing wrapped onto the next row
}

TEST_F(DrawTest, ClippedOutputRespectsTheClipArea) {
    // The right and bottom bounds are exclusive: columns 10 to 13 on row 5 alone. Printing from
    // column 8 loses 'a' and 'b' on the left and 'g' and 'h' on the right, and row 6 gets nothing.
    GD_ClipPush(10, 14, 5, 6);
    GD_SetCursor(8, 5);
    GD_PrintClipped("abcdefgh");
    GD_SetCursor(8, 6);
    GD_PrintUTF8Clipped("abcdefgh");
    GD_ClipPop();
    EXPECT_EQ(gdtest::Text(8, 5, 8), "  cdef  ");
    EXPECT_EQ(Char(10, 6), 0);
}

TEST_F(DrawTest, Utf8TextIsMappedToCodePage437) {
    GD_SetCursor(0, 0);
    GD_PrintUTF8Clipped("\xC3\x87"
                        "a\xE2\x82\xAC");
    EXPECT_EQ(Char(0, 0), 128);
    EXPECT_EQ(Char(1, 0), 'a');
    EXPECT_EQ(Char(2, 0), 168); // the euro sign is not in the fonts
    int x, y;
    GD_GetCursor(&x, &y);
    EXPECT_EQ(x, 3);
    // Decoding stops at the first invalid sequence.
    GD_SetCursor(0, 1);
    GD_PrintUTF8Clipped("ab\xFF"
                        "cd");
    GD_GetCursor(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(Char(2, 1), 0);
}

TEST_F(DrawTest, HasGlyphCoversAsciiAndTheUpperHalf) {
    EXPECT_EQ(GD_HasGlyph('~'), 1);
    EXPECT_EQ(GD_HasGlyph(0xE9), 1);   // é
    EXPECT_EQ(GD_HasGlyph(0x2592), 1); // ▒
    EXPECT_EQ(GD_HasGlyph(0xA0), 1);
    EXPECT_EQ(GD_HasGlyph(0x20AC), 0);
    EXPECT_EQ(GD_HasGlyph(0xC0), 0); // À is not in code page 437
}

TEST(Utf8Test, GetDecodesAndRejects) {
    // A result of 0 does not by itself mean failure: a decoded NUL also gives 0 but moves the
    // pointer. Only an unmoved pointer marks an invalid sequence, so loops over text must test for
    // it or they never end.
    struct Case {
        const char *bytes;
        uint32_t value;
        int advance;
    } cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3\x28", 0, 0}, // continuation out of range
        {"\x80", 0, 0},     // a continuation byte cannot lead
        {"\xF8\x80\x80", 0, 0},
        {"\xE2\x82", 0, 0}, // cut short by the terminator
        {"\xC0\x80", 0, 2}, // overlong forms are accepted as they are
        {"", 0, 1},         // the terminator decodes as 0 and is stepped over
    };
    for (const Case &c : cases) {
        const char *p = c.bytes;
        EXPECT_EQ(UTF8_Get(&p), c.value) << c.bytes;
        EXPECT_EQ(p - c.bytes, c.advance) << c.bytes;
    }
}

TEST(Utf8Test, PutEncodesUpToTwentyOneBits) {
    char buf[8];
    // The values include the ends of the two, three and four byte forms: 0x7FF, 0xFFFF and
    // 0x1FFFFF, with 0x10000 as the first to need four.
    for (uint32_t cp : {0x41u, 0x7FFu, 0xE9u, 0xFFFFu, 0x20ACu, 0x10000u, 0x1FFFFFu}) {
        char *end = UTF8_Put(buf, cp);
        *end = '\0';
        const char *p = buf;
        EXPECT_EQ(UTF8_Get(&p), cp);
        EXPECT_EQ(p, end);
    }
    // A value of more than 21 bits writes nothing, so the returned end equals the start.
    EXPECT_EQ(UTF8_Put(buf, 0x200000), buf);
}

TEST(Utf8Test, CountAndAdvance) {
    const char *s = "a\xC3\xA9\xE2\x82\xAC"
                    "b";
    EXPECT_EQ(UTF8_Count(""), 0);
    EXPECT_EQ(UTF8_Count(s), 4);
    EXPECT_EQ(UTF8_Count("ab\xFF"
                         "cd"),
              2);
    EXPECT_EQ(UTF8_Advance(s, 0), s);
    // The characters take 1, 2, 3 and 1 bytes, so two characters end at offset 3 and all four at
    // offset 7, the terminator.
    EXPECT_EQ(UTF8_Advance(s, 2), s + 3);
    EXPECT_EQ(UTF8_Advance(s, 4), s + 7);
    const char *bad = "a\xFF"
                      "b";
    // Advancing stops at the invalid byte, even with characters left to skip.
    EXPECT_EQ(UTF8_Advance(bad, 3), bad + 1);
}

TEST_F(DrawTest, ClipStackIntersectsAndKeepsItsBase) {
    GD_ClipPush(10, 20, 5, 8);
    // A push narrows the current area and cannot widen it: left is max(10, 15) = 15 and right is
    // min(20, 30) = 20.
    GD_ClipPush(15, 30, 0, 25);
    const ClipRect *c = GD_CurrentClip();
    EXPECT_EQ(c->left, 15);
    EXPECT_EQ(c->right, 20);
    EXPECT_EQ(c->top, 5);
    EXPECT_EQ(c->bottom, 8);
    GD_ClipPop();
    GD_ClipPop();
    // One pop more than the pushes: the base rectangle covering the whole screen must stay.
    GD_ClipPop();
    c = GD_CurrentClip();
    EXPECT_EQ(c->left, 0);
    EXPECT_EQ(c->right, 80);
    EXPECT_EQ(c->top, 0);
    EXPECT_EQ(c->bottom, 25);
    EXPECT_EQ(c->below, nullptr);
}

TEST_F(DrawTest, FrameWithTitleShadowAndColours) {
    GD_SetPaper(PAL_BLUE, 0);
    GD_SetInk(PAL_YELLOW);
    // The frame covers columns 2 to 9 and rows 1 to 5. The title takes the second row and a rule
    // the third, leaving one row of content.
    GD_PaintFrame("Hi", 2, 1, 8, 5);
    EXPECT_EQ(gdtest::Text(2, 1, 8), "┌──────┐");
    EXPECT_EQ(gdtest::Text(2, 2, 8), "│  Hi  │");
    EXPECT_EQ(gdtest::Text(2, 3, 8), "├──────┤");
    EXPECT_EQ(gdtest::Text(2, 4, 8), "│      │");
    EXPECT_EQ(gdtest::Text(2, 5, 8), "└──────┘");
    EXPECT_EQ(GD_CellAttribute(2, 1), 0x1B); // bright cyan on the caller's blue
    EXPECT_EQ(GD_CellAttribute(5, 2), 0x71); // title bar: blue on grey
    // Shadow: the row below shifted right by two, and two columns right.
    EXPECT_EQ(gdtest::Attrs(3, 6, 9), "00 08 08 08 08 08 08 08 08");
    // The shadow starts one row below the frame's top, so row 1 has none.
    EXPECT_EQ(gdtest::Attrs(10, 1, 2), "00 00");
    EXPECT_EQ(gdtest::Attrs(10, 2, 2), "08 08");
    ColourPair after;
    GD_StoreColours(&after);
    EXPECT_EQ(after.fg, PAL_YELLOW);
    EXPECT_EQ(after.bg, PAL_BLUE);
}

TEST_F(DrawTest, TitledFrameOfThreeRowsEndsWithTheTitleRule) {
    // Three rows leave no room for content or a bottom border, so the title's rule is the last
    // row.
    GD_PaintFrame("T", 0, 0, 5, 3);
    EXPECT_EQ(gdtest::Text(0, 2, 5), "├───┤");
    GD_PaintFrame(nullptr, 10, 0, 1, 3);
    EXPECT_EQ(Char(10, 0), 218); // a one-column frame is all left column
    EXPECT_EQ(Char(10, 2), 192);
}

TEST_F(DrawTest, RuleFillsOnlyBlanksAndJoinsTheFrame) {
    GD_PaintFrame(nullptr, 0, 0, 12, 4);
    GD_SetCursor(2, 1);
    GD_PrintClipped("ab");
    // The rule replaces the side borders with tees and fills blank cells only, leaving "ab" as it
    // was.
    GD_PaintRule(0, 1, 12);
    EXPECT_EQ(gdtest::Text(0, 1, 12), "├─ab───────┤");
    EXPECT_EQ(GD_CellAttribute(3, 1) & 15, PAL_GREY); // the label kept its colours
    EXPECT_EQ(GD_CellAttribute(5, 1) & 15, PAL_BRIGHT_CYAN);
}

TEST_F(DrawTest, ScrollBarKnobs) {
    // A range of 0 must not be divided by; the knob rests on the first track cell.
    GD_PaintHScroll(0, 0, 10, 0, 0);
    EXPECT_EQ(gdtest::Text(0, 0, 10), "←█▒▒▒▒▒▒▒→");
    GD_PaintHScroll(0, 1, 10, 50, 50);
    EXPECT_EQ(gdtest::Text(0, 1, 10), "←▒▒▒▒▒▒▒█→");
    // The ends are arrows, leaving 8 track cells from column 1, so the knob is at 1 + 7 * 25 / 50
    // = 4, rounded down.
    GD_PaintHScroll(0, 2, 10, 25, 50);
    EXPECT_EQ(gdtest::Text(0, 2, 10), "←▒▒▒█▒▒▒▒→");
    EXPECT_EQ(GD_CellAttribute(0, 0), 0x70);
    GD_PaintVScroll(40, 5, 5, 3, 3);
    EXPECT_EQ(Char(40, 5), 24);
    EXPECT_EQ(Char(40, 6), 177);
    EXPECT_EQ(Char(40, 7), 177);
    EXPECT_EQ(Char(40, 8), 219); // 6 + 3 * 2 / 3
    EXPECT_EQ(Char(40, 9), 25);
    // A bar whose column is clipped away draws nothing.
    GD_ClipPush(0, 30, 0, 25);
    GD_PaintVScroll(50, 0, 5, 0, 0);
    GD_ClipPop();
    EXPECT_EQ(Char(50, 0), 0);
}

} // namespace
