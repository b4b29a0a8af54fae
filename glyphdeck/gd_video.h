// The cell screen: an 80 x 25 buffer of character and attribute bytes, the
// palette, and the presents that hand the changed cells to the back end.
#pragma once

#include "glyphdeck/gd_backend.h"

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

// The back end the next GD_Start uses; none (the default) lets GD_Start
// choose one (GD_SelectBackend). Tests put the null back end here.
void GD_UseBackend(const GD_Backend *backend);
// The back end of the last GD_Start, or none before the first.
const GD_Backend *GD_CurrentBackend();
// The toolkit's one choice of back end (gd_select.cpp): GLYPHDECK_BACKEND
// names one ("sdl" insists on SDL); otherwise SDL.
const GD_Backend *GD_SelectBackend();
// The terminal back end, for a program that has one. It lies in a library
// of its own above the toolkit's (it draws through the toolkit's units), so
// the program offers it before GD_Start: until then the choice never takes
// a terminal. None withdraws it.
void GD_OfferTerminalBackend(const GD_Backend *terminal);
// Whether `backend` is the terminal back end offered.
bool GD_IsTerminalBackend(const GD_Backend *backend);

int GD_Start();
// After GD_Start failed: one line (ending in a newline) saying why the back
// end could not start, to stand before the program's own failure message;
// or none (SDL says what is missing in the hint below instead).
const char *GD_StartFailureReason();
// After GD_Start failed: lines (each ending in a newline) for the user about
// what is missing and what else could work, to follow the failure message;
// or none.
const char *GD_StartFailureHint();
void GD_Stop();
// The cells, for writing: take the pointer afresh for each pass of drawing,
// since handing it out is what tells the toolkit that the cells may change.
uint8_t *GD_CellBuffer();
// 1 if any cell has its blink bit set. The answer is kept until the cell
// buffer is next handed out, so that a loop that only waits costs no scan.
int GD_ScreenBlinks();
// What a present tells the back end of the focus, from the window layer:
// the cell the text cursor rests on afterwards and the row a view shorter
// than the screen keeps in sight; -1 for none.
struct GD_FocusPlace {
    int cursor_x = -1;
    int cursor_y = -1;
    int row = -1;
};
void GD_PresentArea(int x, int y, int w, int h, const GD_FocusPlace &focus = {});
void GD_PresentScreen(const GD_FocusPlace &focus = {});

// The millisecond clock used for blinking and waiting: the back end's (a
// monotonic clock before the first start). A test may install its own (none
// restores the default).
using GD_ClockSource = uint32_t (*)();
void GD_SetClockSource(GD_ClockSource clock);
uint32_t GD_Clock();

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
