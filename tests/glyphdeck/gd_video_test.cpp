/*
 * Checks how the cell screen reaches the window: the choice of font, the pixels drawn, how little
 * is drawn again, and the text dump. Most tests write cells straight into the toolkit's buffer
 * with SetCell, present them, then read SDL's surface through WindowPixel or the counters of
 * GD_GetPresentStats. A present draws what differs from the last one shown, and the counters add
 * up until they are reset, so the order of presents inside a test matters. Blinking follows
 * fake_now, which stands still until a test moves it.
 */
#include "gd_test_support.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using gdtest::ToolkitTest;

namespace {

TEST(FontChoiceTest, EnvironmentAndDesktopRules) {
    // A font named exactly wins over the desktop; any other text counts as unset. Then a desktop
    // below 640 in width or 480 in height gives the small font, even at 300 dpi, and 144 dpi or
    // more gives the large one. Without desktop information the result is the normal font,
    // whatever the dpi.
    struct Case {
        const char *env;
        bool info;
        int w, h, dpi;
        FontChoice expected;
    } cases[] = {
        {"small", true, 1920, 1080, 200, FontChoice::Small},
        {"normal", true, 320, 200, 200, FontChoice::Normal},
        {"large", false, 0, 0, -1, FontChoice::Large},
        {"Large", true, 1920, 1080, 96, FontChoice::Normal},  // case matters
        {"small ", true, 1920, 1080, 96, FontChoice::Normal}, // so does a blank
        {"", true, 1920, 1080, 144, FontChoice::Large},
        {nullptr, false, 0, 0, 144, FontChoice::Normal},
        {nullptr, true, 640, 480, 96, FontChoice::Normal},
        {nullptr, true, 639, 480, 96, FontChoice::Small},
        {nullptr, true, 640, 479, 300, FontChoice::Small},
        {nullptr, true, 1920, 1080, 144, FontChoice::Large},
        {nullptr, true, 1920, 1080, 143, FontChoice::Normal},
        {nullptr, true, 1920, 1080, -1, FontChoice::Normal}, // no device context
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GD_ChooseFont(c.env, c.info, c.w, c.h, c.dpi), c.expected)
            << (c.env ? c.env : "(unset)") << " " << c.w << "x" << c.h << " " << c.dpi;
    }
    EXPECT_EQ(GD_FontFor(FontChoice::Small).w, 4u);
    EXPECT_EQ(GD_FontFor(FontChoice::Normal).h, 16u);
    EXPECT_EQ(GD_FontFor(FontChoice::Large).w, 16u);
}

// The colour a pixel of the window shows.
PaletteEntry WindowPixel(int px, int py) {
    SDL_Surface *s = SDL_GetVideoSurface();
    // SDL lets the pixels of some surfaces be read only while they are locked.
    SDL_LockSurface(s);
    // The pitch is the length of a row in bytes, which can be more than the width times the bytes
    // per pixel.
    const auto *row = static_cast<const uint8_t *>(s->pixels) + py * s->pitch;
    Uint32 value = 0;
    const int bpp = s->format->BytesPerPixel;
    // A pixel may take fewer than four bytes, so only its own are copied over the zeroed value.
    std::memcpy(&value, row + px * bpp, bpp);
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

// Whether a pixel shows the palette colour (the nearest of the sixteen: the
// window's own depth may not hold the palette exactly).
bool Same(PaletteEntry a, int index) {
    int best = 0;
    // The -1 stands for no distance yet, so the first colour is always taken. After that only a
    // smaller distance replaces it, and on a tie the lower index stays.
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry &p = gd_palette[i];
        const long d =
            (a.r - p.r) * (a.r - p.r) + (a.g - p.g) * (a.g - p.g) + (a.b - p.b) * (a.b - p.b);
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best == index;
}

void SetCell(int x, int y, int ch, int attr) {
    // A cell is two bytes, the character and then its attribute, and rows follow one another: cell
    // (3, 2) starts at byte (2 * 80 + 3) * 2 = 326. The position is not checked, so it must lie on
    // the screen.
    uint8_t *c = GD_CellBuffer() + (y * GD_COLUMNS + x) * 2;
    c[0] = static_cast<uint8_t>(ch);
    c[1] = static_cast<uint8_t>(attr);
}

uint32_t fake_now = 0;
uint32_t FakeClock() {
    return fake_now;
}

// The cell screen's own rules, on the null back end.
class NullVideoTest : public gdtest::NullToolkitTest {};

class VideoTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // Set after the base has started the toolkit; the base's TearDown takes the clock away
        // again.
        GD_SetClockSource(FakeClock);
        // A global that outlives each test, so it starts again from 0 here.
        fake_now = 0;
    }
};

TEST_F(VideoTest, StartsWithABlackScreenAndTheNormalFontOnTheDummyDriver) {
    EXPECT_EQ(GD_CurrentFont().w, 8u);
    SDL_Surface *s = SDL_GetVideoSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 640);
    EXPECT_EQ(s->h, 400);
    // 80 columns by 25 rows at two bytes each.
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(GD_CellBuffer()[i], 0);
    }
    GD_ResetPresentStats();
    GD_PresentScreen();
    // All 2000 cells are drawn although the buffer holds only zeros, because nothing has been
    // shown before.
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 2000u);
    EXPECT_TRUE(Same(WindowPixel(639, 399), PAL_BLACK));
}

TEST_F(VideoTest, RendersGlyphsInTheirColours) {
    SetCell(3, 2, 219, 0x1E); // full block, yellow on blue
    SetCell(4, 2, ' ', 0x1E);
    GD_PresentScreen();
    EXPECT_TRUE(Same(WindowPixel(3 * 8 + 4, 2 * 16 + 8), PAL_YELLOW));
    EXPECT_TRUE(Same(WindowPixel(4 * 8 + 4, 2 * 16 + 8), PAL_BLUE));
}

TEST_F(VideoTest, BlinkingCellsShowBackgroundInTheEvenPhase) {
    // The top bit of the attribute asks for blinking, so 0xF0 and 0x70 share the same grey
    // background and differ only in that bit.
    SetCell(0, 0, 219, 0xF0); // blinking black on grey
    SetCell(1, 0, 219, 0x70);
    fake_now = 250; // odd phase: the character shows
    GD_PresentScreen();
    EXPECT_TRUE(Same(WindowPixel(4, 8), PAL_BLACK));
    fake_now = 500; // even phase: background only
    GD_ResetPresentStats();
    GD_PresentScreen();
    EXPECT_TRUE(Same(WindowPixel(4, 8), PAL_GREY));
    EXPECT_TRUE(Same(WindowPixel(12, 8), PAL_BLACK));
    // Only the blinking cell was drawn again.
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 1u);
    EXPECT_EQ(GD_GetPresentStats().last_w, 8);
}

TEST_F(VideoTest, UnchangedScreenIsNotPushedAgain) {
    GD_PresentScreen();
    GD_ResetPresentStats();
    GD_PresentScreen();
    EXPECT_EQ(GD_GetPresentStats().pushes, 0u);
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 0u);

    SetCell(10, 5, 'x', 0x07);
    SetCell(12, 7, 'y', 0x07);
    GD_PresentScreen();
    const PresentStats &st = GD_GetPresentStats();
    EXPECT_EQ(st.pushes, 1u);
    EXPECT_EQ(st.cells_rendered, 2u);
    // One push covers the smallest rectangle around both cells: columns 10 to 12 and rows 5 to 7,
    // so 3 * 8 = 24 by 3 * 16 = 48 pixels. Only the two changed cells in it are rendered.
    EXPECT_EQ(st.last_x, 80);
    EXPECT_EQ(st.last_y, 80);
    EXPECT_EQ(st.last_w, 24);
    EXPECT_EQ(st.last_h, 48);
}

TEST_F(VideoTest, PartialAndWholePresentsStayInStep) {
    GD_PresentScreen();
    SetCell(1, 1, 'a', 0x07);
    GD_ResetPresentStats();
    GD_PresentArea(0, 0, 5, 5);
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 1u);
    GD_PresentScreen(); // already shown: nothing to do
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 1u);
    EXPECT_EQ(GD_GetPresentStats().pushes, 1u);
    SetCell(70, 20, 'b', 0x07);
    // The change at (70, 20) must stay pending here, so that the whole present after it still
    // finds it.
    GD_PresentArea(0, 0, 5, 5); // does not cover the change
    GD_PresentScreen();
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 2u);
    EXPECT_EQ(GD_GetPresentStats().last_x, 70 * 8);
    SetCell(70, 20, 'c', 0x87); // blinking from now on
    fake_now = 0;
    GD_PresentScreen();
    // Same cells and same blink phase as the present before, so the count stays at 3.
    GD_PresentScreen();
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 3u);
    fake_now = 250; // only the phase changes
    GD_PresentScreen();
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 4u);
    // One push each for a, b, c, and c again in the other phase; the presents without a change
    // pushed nothing.
    EXPECT_EQ(GD_GetPresentStats().pushes, 4u);
}

TEST_F(VideoTest, AreaIsClippedToTheScreen) {
    GD_ResetPresentStats();
    // Columns and rows -5 to 4 are asked for, and 0 to 4 remain: 5 * 5 = 25 cells, 40 by 80
    // pixels.
    GD_PresentArea(-5, -5, 10, 10);
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 25u);
    EXPECT_EQ(GD_GetPresentStats().last_w, 40);
    EXPECT_EQ(GD_GetPresentStats().last_h, 80);
    GD_ResetPresentStats();
    // Column 80 is one past the last, and row 30 below lies under the last row, 24, so nothing
    // remains of either area.
    GD_PresentArea(80, 0, 5, 5);
    GD_PresentArea(-10, 30, 100, 4);
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 0u);
    EXPECT_EQ(GD_GetPresentStats().pushes, 0u);
}

TEST_F(VideoTest, ExposeAndActivationPushEverythingAgain) {
    for (Uint8 type : {Uint8(SDL_VIDEOEXPOSE), Uint8(SDL_ACTIVEEVENT)}) {
        // Shows everything first, so that the 2000 cells counted later come from the event alone.
        GD_PresentScreen();
        gdtest::PushType(type);
        // The toolkit learns of the event only when it reads its input, so this call is needed
        // before the next present.
        EXPECT_EQ(GD_NextInput(), -1); // dropped...
        GD_ResetPresentStats();
        GD_PresentScreen(); // ...but the whole window is drawn again
        EXPECT_EQ(GD_GetPresentStats().cells_rendered, 2000u);
        EXPECT_EQ(GD_GetPresentStats().last_w, 640);
    }
}

TEST_F(VideoTest, RestartAfterStopDrawsEverything) {
    SetCell(0, 0, 'A', 0x07);
    GD_PresentScreen();
    GD_Stop();
    // The buffer ends with the toolkit, so a pointer from GD_CellBuffer must not be kept across a
    // stop.
    EXPECT_EQ(GD_CellBuffer(), nullptr);
    ASSERT_EQ(GD_Start(), 1);
    EXPECT_EQ(GD_CellBuffer()[0], 0);
    GD_ResetPresentStats();
    GD_PresentScreen();
    EXPECT_EQ(GD_GetPresentStats().cells_rendered, 2000u);
}

// The first window pixel that differs from the cells drawn from the font's
// bits one pixel at a time, as "x,y", or "" when all match.
std::string FirstWrongPixel(bool blink_hidden) {
    const TextFont &f = GD_CurrentFont();
    // A glyph row fills whole bytes: widths 4 and 8 take one, width 16 takes two.
    const uint32_t row_bytes = (f.w + 7) / 8;
    const uint8_t *cells = GD_CellBuffer();
    for (int py = 0; py < GD_ROWS * static_cast<int>(f.h); ++py) {
        for (int px = 0; px < GD_COLUMNS * static_cast<int>(f.w); ++px) {
            const uint8_t *cell = cells + ((py / f.h) * GD_COLUMNS + px / f.w) * 2;
            const uint32_t x = px % f.w;
            // Glyphs lie one after another, f.h rows each, with the leftmost pixel in the highest
            // bit. In the 8 by 16 font, row 3 of character 65 is byte 65 * 16 + 3 = 1043.
            const uint8_t bits = f.data[(cell[0] * f.h + py % f.h) * row_bytes + x / 8];
            const bool ink = (bits & (0x80 >> (x % 8))) != 0 && !((cell[1] & 0x80) && blink_hidden);
            // The background has only three bits, since the fourth is the blink bit.
            if (!Same(WindowPixel(px, py), ink ? cell[1] & 15 : (cell[1] >> 4) & 7)) {
                return std::to_string(px) + "," + std::to_string(py);
            }
        }
    }
    return "";
}

// Every built-in font draws a whole screen of every glyph in every colour
// pair pixel for pixel, in both blink phases and after every cell changed.
TEST_F(VideoTest, FullScreenPresentsDrawEveryPixelInEachFont) {
    const char *saved = std::getenv("GLYPHDECK_FONT");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string kept = saved != nullptr ? saved : "";
    for (const char *font : {"small", "normal", "large"}) {
        SCOPED_TRACE(font);
        // The font is chosen at the start, so the toolkit is stopped before the variable changes.
        GD_Stop();
        setenv("GLYPHDECK_FONT", font, 1);
        ASSERT_EQ(GD_Start(), 1);
        for (int seed = 0; seed < 2; ++seed) {
            for (int i = 0; i < GD_COLUMNS * GD_ROWS; ++i) {
                // 13 is odd, so the attribute runs through all 256 values. The second seed shifts
                // each character by 7 and each attribute by 5, so that every cell changes.
                SetCell(i % GD_COLUMNS, i / GD_COLUMNS, (i + seed * 7) & 255,
                        (i * 13 + seed * 5) & 255);
            }
            fake_now = 250;
            GD_PresentScreen();
            EXPECT_EQ(FirstWrongPixel(false), "");
            fake_now = 500;
            GD_PresentScreen();
            EXPECT_EQ(FirstWrongPixel(true), "");
        }
    }
    if (saved != nullptr) {
        setenv("GLYPHDECK_FONT", kept.c_str(), 1);
    } else {
        unsetenv("GLYPHDECK_FONT");
    }
}

TEST_F(NullVideoTest, ScreenTextMapsGlyphsToUnicode) {
    SetCell(0, 0, 1, 0x07);
    SetCell(1, 0, 196, 0x07);
    SetCell(2, 0, 177, 0x07);
    SetCell(3, 0, 'k', 0x07);
    SetCell(4, 0, 127, 0x07);
    SetCell(5, 0, 225, 0x07);
    // The seventh cell was never set; its character 0 reads back as a blank.
    EXPECT_EQ(gdtest::Text(0, 0, 7), "☺─▒k⌂ß ");
    EXPECT_EQ(GD_ScreenLines().size(), 25u);
}

TEST(ScreenDumpTest, EveryChangingPresentWritesTheDump) {
    // An array, because mkdtemp writes the final name over the X characters.
    char dir[] = "/tmp/gd-dump-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/screen.txt";
    setenv("GLYPHDECK_SCREEN_DUMP", path.c_str(), 1);
    GD_UseBackend(&gd_null_backend);
    ASSERT_EQ(GD_Start(), 1);
    // The dump is still written below, so the path is read at the start. Removing the variable
    // here keeps it from later tests.
    unsetenv("GLYPHDECK_SCREEN_DUMP");
    GD_SetCursor(0, 1);
    GD_SetInk(PAL_YELLOW);
    GD_SetPaper(PAL_RED, 1);
    GD_PrintUTF8Clipped("Dump \xE2\x96\x92");
    GD_PresentScreen();

    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // 25 lines of text, then 25 lines of attributes.
    ASSERT_EQ(lines.size(), 50u);
    // substr counts bytes: five for "Dump ", three for the shade and two blanks.
    EXPECT_EQ(lines[1].substr(0, 10), "Dump ▒  ");
    EXPECT_EQ(lines[25].size(), 160u);
    EXPECT_EQ(lines[26].substr(0, 14), "CECECECECECE00");
    EXPECT_EQ(access((path + ".new").c_str(), F_OK), -1);

    // A present that changes nothing writes nothing. (Windows removes no
    // file that is open.)
    in.close();
    std::remove(path.c_str());
    // The file was removed just before, so any write would bring it back.
    GD_PresentScreen();
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    GD_Stop();
    GD_UseBackend(nullptr);
    rmdir(dir);
}

} // namespace
