// The small font's drawings: double lines join up, and look-alike glyphs
// can be told apart.
#include "glyphdeck/sdl/gd_sdl.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint8_t Row(int ch, int row) {
    const TextFont &f = gd_small_font;
    return f.data[static_cast<size_t>(ch) * f.h + static_cast<size_t>(row)] & 0xF0;
}

bool SameGlyph(int a, int b) {
    for (int r = 0; r < 8; ++r) {
        if (Row(a, r) != Row(b, r)) {
            return false;
        }
    }
    return true;
}

// Box-drawing glyphs with a double vertical line: where they reach the top
// or the bottom edge they continue the double line of ║ (0xBA) exactly.
TEST(SmallFont, DoubleVerticalLinesJoinTheirNeighbours) {
    struct Case {
        int ch;
        bool up;
        bool down;
    };
    const Case cases[] = {
        {0xB6, true, true},  // ╢
        {0xB7, false, true}, // ╖
        {0xBD, true, false}, // ╜
        {0xB9, true, true},  // ╣
        {0xBB, false, true}, // ╗
        {0xBC, true, false}, // ╝
        {0xC7, true, true},  // ╟
        {0xC8, true, false}, // ╚
        {0xC9, false, true}, // ╔
        {0xCC, true, true},  // ╠
        {0xCE, true, true},  // ╬
        {0xD0, true, false}, // ╨
        {0xD2, false, true}, // ╥
        {0xD3, true, false}, // ╙
        {0xD6, false, true}, // ╓
        {0xD7, true, true},  // ╫
    };
    const uint8_t line = Row(0xBA, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(Row(c.ch, 0) == line, c.up);
        EXPECT_EQ(Row(c.ch, 7) == line, c.down);
        // Only where the glyph does not reach is the edge row blank.
        EXPECT_EQ(Row(c.ch, 0) == 0, !c.up);
        EXPECT_EQ(Row(c.ch, 7) == 0, !c.down);
    }
}

TEST(SmallFont, LookAlikesDiffer) {
    struct Case {
        int a, b;
    };
    const Case cases[] = {
        {0x9A, 0x55}, // Ü and U
        {0x99, 0x4F}, // Ö and O
        {0x2B, 0x04}, // + and ♦
        {0x2B, 0x07}, // + and •
        {0xB6, 0xBA}, // ╢ and ║
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(SameGlyph(c.a, c.b)) << std::hex << c.a << " " << c.b;
    }
}

} // namespace
