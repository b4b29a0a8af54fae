// Clipped output at the screen's last cell, and the rule's colours.
#include "gd_test_support.h"

#include <string>

using gdtest::NullToolkitTest;

namespace {

class ClippedEdgeTest : public NullToolkitTest {};

TEST_F(ClippedEdgeTest, TextAtTheLastCellNeverScrollsTheScreen) {
    struct Case {
        const char *name;
        void (*print)(const char *);
        const char *text;
    };
    const Case cases[] = {
        {"code page", GD_PrintClipped, "XY"},
        {"UTF-8", GD_PrintUTF8Clipped, "\xC3\xA9Y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This text on row 0 is the marker: a scroll by one row would push it off the screen.
        GD_SetCursor(5, 0);
        GD_PrintClipped("top");
        GD_SetCursor(78, 24);
        GD_PrintClipped("ab");
        GD_SetCursor(79, 24);
        c.print(c.text);
        EXPECT_EQ(gdtest::Text(5, 0, 3), "top");
        EXPECT_EQ(gdtest::Text(78, 24, 1), "a");
        // The cell already held 'b', so it must be neither blank nor 'b' to show that the first
        // new character was drawn.
        EXPECT_NE(GD_CellCharacter(79, 24), ' ');
        EXPECT_NE(GD_CellCharacter(79, 24), 'b');
        int x, y;
        GD_GetCursor(&x, &y);
        EXPECT_EQ(y, 24);
        // Both characters advance the cursor, 79 + 2 = 81, though only one fits; the UTF-8 text
        // counts characters, not its three bytes.
        EXPECT_EQ(x, 81);
    }
}

TEST_F(ClippedEdgeTest, TheRuleLeavesTheCallersColours) {
    GD_SetInk(PAL_YELLOW);
    GD_SetPaper(PAL_BLUE, 0);
    GD_SetCursor(0, 3);
    GD_PrintClipped("            ");
    GD_PaintRule(0, 3, 12);
    // The rule takes the caller's blue paper but its own bright cyan ink; the text printed
    // afterwards must be yellow again.
    EXPECT_EQ(GD_CellAttribute(5, 3), 0x10 | PAL_BRIGHT_CYAN);
    GD_SetCursor(0, 4);
    GD_PrintClipped("after");
    EXPECT_EQ(GD_CellAttribute(0, 4), 0x10 | PAL_YELLOW);
}

} // namespace
