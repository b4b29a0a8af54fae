// The cell screen: an 80 x 25 buffer of character and attribute bytes, the
// three built-in fonts, the palette, and the rendering of cells into the SDL
// window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int GD_COLUMNS = 80;
constexpr int GD_ROWS = 25;

// Palette indices; backgrounds can only be 0-7.
enum : int {
    PAL_BLACK = 0,
    PAL_BLUE = 1,
    PAL_GREEN = 2,
    PAL_CYAN = 3,
    PAL_RED = 4,
    PAL_MAGENTA = 5,
    PAL_BROWN = 6,
    PAL_GREY = 7,
    PAL_DARK_GREY = 8,
    PAL_BRIGHT_BLUE = 9,
    PAL_BRIGHT_GREEN = 10,
    PAL_BRIGHT_CYAN = 11,
    PAL_BRIGHT_RED = 12,
    PAL_BRIGHT_MAGENTA = 13,
    PAL_YELLOW = 14,
    PAL_BRIGHT_WHITE = 15,
};

struct PaletteEntry {
    uint8_t r, g, b;
};
extern const PaletteEntry gd_palette[16];

// One built-in bitmap font: 256 glyphs in code page 437 order, each h rows of
// (w + 7) / 8 bytes, most significant bit leftmost.
struct TextFont {
    const uint8_t *data;
    uint32_t w;
    uint32_t h;
};

extern const TextFont gd_small_font;  // 4 x 8
extern const TextFont gd_normal_font; // 8 x 16
extern const TextFont gd_large_font;  // 16 x 32

enum class FontChoice { Small, Normal, Large };

// The font rule of start-up, as a pure function so it can be checked case by
// case: font_env is the value of GLYPHDECK_FONT or none; have_info says
// whether SDL reported the desktop size; dpi is the screen's horizontal pixels
// per inch, or -1 when there is no device context.
FontChoice GD_ChooseFont(const char *font_env, bool have_info, int desktop_w, int desktop_h,
                         int dpi);
const TextFont &GD_FontFor(FontChoice choice);

int GD_Start();
// After GD_Start failed: one line (ending in a newline) for the user about
// what is missing, or none.
const char *GD_StartFailureHint();
void GD_Stop();
// The cells, for writing: take the pointer afresh for each pass of drawing,
// since handing it out is what tells the toolkit that the cells may change.
uint8_t *GD_CellBuffer();
// 1 if any cell has its blink bit set. The answer is kept until the cell
// buffer is next handed out, so that a loop that only waits costs no scan.
int GD_ScreenBlinks();
void GD_PresentArea(int x, int y, int w, int h);
void GD_PresentScreen();

// The font chosen by the last GD_Start (the normal font before any start).
const TextFont &GD_CurrentFont();

// Marks the whole window as possibly lost, so that the next present of any
// area renders and pushes every cell of it again.
void GD_InvalidateScreen();

// The millisecond clock used for blinking and waiting; SDL's by default. A
// test may install its own (none restores SDL's).
using GD_ClockSource = uint32_t (*)();
void GD_SetClockSource(GD_ClockSource clock);
uint32_t GD_Clock();

// Figures about the presents, for tests and benchmarks.
struct PresentStats {
    uint64_t cells_rendered;            // cells drawn into the off-screen surface
    uint64_t pushes;                    // rectangles blitted and pushed to the window
    int last_x, last_y, last_w, last_h; // last pushed rectangle, in pixels
};
const PresentStats &GD_GetPresentStats();
void GD_ResetPresentStats();

// The screen as text: 25 lines of the characters in UTF-8. Glyph 0 reads as
// a blank, glyphs 1-31 and 127 as the symbols they show, 128-255 through the
// code page 437 map.
std::vector<std::string> GD_ScreenLines();
std::string GD_ScreenText(); // the 25 lines, each ending in a newline
int GD_CellAttribute(int x, int y);
int GD_CellCharacter(int x, int y);
// Unicode code point that glyph c shows.
uint32_t GD_GlyphCodePoint(int c);

// Writes the screen dump (text lines, then attribute lines in hexadecimal)
// to path through a temporary file and a rename; 1 on success.
int GD_WriteScreenDump(const char *path);
