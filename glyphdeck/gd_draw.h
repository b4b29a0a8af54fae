// Text output into the cell buffer: a cursor with current colours, clipped
// printing, the clip stack, frames, rules, scroll bars and UTF-8 helpers.
#pragma once

#include <cstdint>

struct ColourPair {
    int32_t bg; // background; bit 3 is the blink flag
    int32_t fg;
};

struct ClipRect {
    int32_t left;   // first column inside
    int32_t right;  // first column outside
    int32_t top;    // first row inside
    int32_t bottom; // first row outside
    ClipRect *below;
};

// Code points of glyphs 128-255, in code page 437 order.
extern const uint32_t gd_cp437_map[128];

void GD_SetCursor(int x, int y);
void GD_GetCursor(int *x, int *y);

// The focus mark: the cell a painting says the terminal's text cursor should
// rest on after the next present, so that a screen reader following that
// cursor reads the focused item. Painting a focused widget marks its first
// cell, and a widget with a caret marks the caret's cell inside it; the last
// mark of a painting holds, so the focused leaf, painted inside its focused
// containers, wins over them. A cell outside the clip area (a widget
// scrolled out of view) is not marked.
void GD_ClearFocusMark();
void GD_MarkFocus(int x, int y);
// 1 with the marked cell since the last clear, else 0.
int GD_FocusMark(int *x, int *y);
void GD_SetInk(int colour);
void GD_SetPaper(int colour, int blink);
void GD_StoreColours(ColourPair *pair);
void GD_LoadColours(const ColourPair *pair);

void GD_WriteChar(int ch);
void GD_WriteLine(const char *text);

void GD_PrintClipped(const char *text);
void GD_PrintUTF8Clipped(const char *text);
int GD_HasGlyph(uint32_t code_point);
// The glyph a code point is drawn with: itself below 128, its place in the
// code page 437 map, or 168 when the fonts cannot show it.
int GD_GlyphFor(uint32_t code_point);

void GD_EnsureBaseClip();
void GD_ClipPush(int left, int right, int top, int bottom);
void GD_ClipPop();
const ClipRect *GD_CurrentClip();

void GD_PaintFrame(const char *title, int x, int y, int w, int h);
void GD_PaintShadow(int x, int y, int w, int h);
void GD_PaintRule(int x, int y, int w);
// The mark in front of a check box or radio button label at the cursor:
// "(", a dot when `marked`, ") ". The colours are kept as they were.
void GD_PaintMark(bool marked);
void GD_PaintHScroll(int x, int y, int w, int cursor, int range);
void GD_PaintVScroll(int x, int y, int h, int cursor, int range);

uint32_t UTF8_Get(const char **text);
char *UTF8_Put(char *buffer, uint32_t code_point);
int UTF8_Count(const char *text);
const char *UTF8_Advance(const char *text, int n);
