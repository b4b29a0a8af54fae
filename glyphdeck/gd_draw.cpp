/*
 * Writes character and attribute pairs straight into the buffer from GD_CellBuffer. File-level
 * state carries over from call to call: a cursor, the current ink and paper, a stack of clip
 * rectangles and one focus mark. GD_WriteChar and GD_WriteLine wrap, scroll and ignore the clip,
 * while the clipped prints, frames, rules and scroll bars stay inside it and never scroll.
 * Painters that change colours store them first and load them back, so callers keep theirs.
 */
#include "glyphdeck/gd_draw.h"

#include "glyphdeck/gd_video.h"

#include <cstring>

const uint32_t gd_cp437_map[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // 248
};

namespace {

int cursor_x = 0;
int cursor_y = 0;
int ink = 7;   // foreground 0-15
int paper = 0; // background 0-15, 8-15 blinking

// Null until first use. The bottom entry is the whole screen and has a null below; each push can
// only narrow it, so a cell inside the current clip is also inside the buffer.
ClipRect *clip_top = nullptr;

bool focus_marked = false;
int focus_mark_x = 0;
int focus_mark_y = 0;

// Paper goes in the high four bits and ink in the low four: paper 1 with ink 15 gives 0x1F.
uint8_t attribute() {
    return static_cast<uint8_t>(((paper & 15) << 4) | (ink & 15));
}

// Row kinds and column kinds of the frame table.
enum FrameRow { TOP_ROW, INNER_ROW, TITLE_RULE_ROW, BOTTOM_ROW };
enum FrameCol { LEFT_COL, MIDDLE_COL, RIGHT_COL };

constexpr uint8_t frame_chars[4][3] = {
    {218, 196, 191}, // ┌ ─ ┐
    {179, 32, 179},  // │   │
    {195, 196, 180}, // ├ ─ ┤
    {192, 196, 217}, // └ ─ ┘
};

bool inside_clip(int x, int y) {
    const ClipRect *c = GD_CurrentClip();
    return x >= c->left && x < c->right && y >= c->top && y < c->bottom;
}

bool row_inside_clip(int y) {
    const ClipRect *c = GD_CurrentClip();
    return y >= c->top && y < c->bottom;
}

bool col_inside_clip(int x) {
    const ClipRect *c = GD_CurrentClip();
    return x >= c->left && x < c->right;
}

// Does no checks: callers first make sure that the buffer exists and that the cell is on the
// screen or inside the clip.
uint8_t *cell(int x, int y) {
    return GD_CellBuffer() + (y * GD_COLUMNS + x) * 2;
}

void put_cell(int x, int y, int ch) {
    uint8_t *p = cell(x, y);
    p[0] = static_cast<uint8_t>(ch);
    p[1] = attribute();
}

// One cell of clipped output: it never wraps or scrolls, also at the last
// cell of the screen.
void put_on_screen(int x, int y, int ch) {
    if (GD_CellBuffer() != nullptr && x >= 0 && x < GD_COLUMNS && y >= 0 && y < GD_ROWS) {
        put_cell(x, y, ch & 0xFF);
    }
}

void newline() {
    cursor_x = 0;
    if (cursor_y < GD_ROWS - 1) {
        ++cursor_y;
        return;
    }
    cursor_y = GD_ROWS - 1;
    uint8_t *buf = GD_CellBuffer();
    if (buf == nullptr) {
        return;
    }
    // The regions overlap, hence memmove. The top row is lost, and the freed bottom row is blanked
    // in the current colours, not in those of the text above it.
    std::memmove(buf, buf + GD_COLUMNS * 2, (GD_ROWS - 1) * GD_COLUMNS * 2);
    for (int x = 0; x < GD_COLUMNS; ++x) {
        put_cell(x, GD_ROWS - 1, ' ');
    }
}

} // namespace

void GD_SetCursor(int x, int y) {
    cursor_x = x;
    cursor_y = y;
}

void GD_GetCursor(int *x, int *y) {
    *x = cursor_x;
    *y = cursor_y;
}

void GD_ClearFocusMark() {
    focus_marked = false;
}

void GD_MarkFocus(int x, int y) {
    if (x >= 0 && x < GD_COLUMNS && y >= 0 && y < GD_ROWS && inside_clip(x, y)) {
        focus_marked = true;
        focus_mark_x = x;
        focus_mark_y = y;
    }
}

int GD_FocusMark(int *x, int *y) {
    if (!focus_marked) {
        return 0;
    }
    *x = focus_mark_x;
    *y = focus_mark_y;
    return 1;
}

void GD_SetInk(int colour) {
    ink = colour;
}

// Expects a colour of 0-7, since blink sets bit 3 by adding 8: colour 1 with blink is stored as 9.
void GD_SetPaper(int colour, int blink) {
    paper = blink ? colour + 8 : colour;
}

void GD_StoreColours(ColourPair *pair) {
    pair->bg = paper;
    pair->fg = ink;
}

void GD_LoadColours(const ColourPair *pair) {
    paper = pair->bg;
    ink = pair->fg;
}

// Code 8 steps left without erasing and 10 breaks the line; other codes are drawn as glyphs.
// Filling the last column breaks the line at once, so a character in the screen's last cell
// scrolls everything up.
void GD_WriteChar(int ch) {
    if (ch == 8) {
        if (cursor_x > 0) {
            --cursor_x;
        }
        return;
    }
    if (ch == 10) {
        newline();
        return;
    }
    // Writing outside the screen is a caller error; it is ignored rather
    // than let it reach beyond the buffer.
    if (GD_CellBuffer() != nullptr && cursor_x >= 0 && cursor_x < GD_COLUMNS && cursor_y >= 0 &&
        cursor_y < GD_ROWS) {
        put_cell(cursor_x, cursor_y, ch & 0xFF);
    }
    ++cursor_x;
    if (cursor_x > GD_COLUMNS - 1) {
        newline();
    }
}

void GD_WriteLine(const char *text) {
    for (const char *p = text; *p != '\0'; ++p) {
        GD_WriteChar(static_cast<unsigned char>(*p));
    }
    GD_WriteChar('\n');
}

// Bytes are glyph numbers here, so 8 and 10 are drawn. The cursor ends after the full length even
// where the clip hid the text, which keeps successive pieces in line: ten bytes from column 5 end
// at 15.
void GD_PrintClipped(const char *text) {
    const int x = cursor_x;
    const int y = cursor_y;
    const int length = static_cast<int>(std::strlen(text));
    if (row_inside_clip(y)) {
        for (int k = 0; k < length; ++k) {
            if (col_inside_clip(x + k)) {
                put_on_screen(x + k, y, static_cast<unsigned char>(text[k]));
            }
        }
    }
    cursor_x = x + length;
    cursor_y = y;
}

int GD_GlyphFor(uint32_t code_point) {
    if (code_point < 128) {
        return static_cast<int>(code_point);
    }
    for (int n = 0; n < 128; ++n) {
        if (gd_cp437_map[n] == code_point) {
            return 128 + n;
        }
    }
    // 168 is also the map's own glyph for U+00BF, so this result alone does not prove a glyph is
    // missing; GD_HasGlyph tells.
    return 168;
}

void GD_PrintUTF8Clipped(const char *text) {
    const int x = cursor_x;
    const int y = cursor_y;
    const bool row_in = row_inside_clip(y);
    int k = 0;
    const char *p = text;
    while (*p != '\0') {
        const char *before = p;
        const uint32_t cp = UTF8_Get(&p);
        // UTF8_Get leaves the pointer in place on a bad sequence, so without this break the loop
        // would never end. The rest of the text is dropped.
        if (p == before) {
            break; // invalid sequence
        }
        if (row_in && col_inside_clip(x + k)) {
            put_on_screen(x + k, y, GD_GlyphFor(cp));
        }
        ++k;
    }
    cursor_x = x + k;
    cursor_y = y;
}

int GD_HasGlyph(uint32_t code_point) {
    if (code_point < 128) {
        return 1;
    }
    for (uint32_t c : gd_cp437_map) {
        if (c == code_point) {
            return 1;
        }
    }
    return 0;
}

void GD_EnsureBaseClip() {
    if (clip_top == nullptr) {
        clip_top = new ClipRect{0, GD_COLUMNS, 0, GD_ROWS, nullptr};
    }
}

const ClipRect *GD_CurrentClip() {
    GD_EnsureBaseClip();
    return clip_top;
}

// Intersects with the current clip, so a nested area cannot grow: columns 5 to 20 pushed inside 10
// to 40 give 10 to 20. Areas that do not meet leave nothing inside. Each push needs its own
// GD_ClipPop.
void GD_ClipPush(int left, int right, int top, int bottom) {
    GD_EnsureBaseClip();
    const ClipRect *c = clip_top;
    clip_top = new ClipRect{left > c->left ? left : c->left, right < c->right ? right : c->right,
                            top > c->top ? top : c->top, bottom < c->bottom ? bottom : c->bottom,
                            clip_top};
}

// The base entry stays, so one pop too many changes nothing.
void GD_ClipPop() {
    if (clip_top != nullptr && clip_top->below != nullptr) {
        ClipRect *old = clip_top;
        clip_top = old->below;
        delete old;
    }
}

void GD_PaintShadow(int x, int y, int w, int h) {
    if (GD_CellBuffer() == nullptr) {
        return;
    }
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) {
            if (inside_clip(col, row)) {
                // Replaces the attribute with ink 8 on paper 0; the character underneath stays.
                cell(col, row)[1] = 8;
            }
        }
    }
}

// Paints the border and blanks the inside, then the title over it, then a shadow two columns
// beyond the right edge and one row below. Colours are restored, but a title leaves the cursor
// moved.
void GD_PaintFrame(const char *title, int x, int y, int w, int h) {
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BRIGHT_CYAN);
    if (GD_CellBuffer() != nullptr) {
        for (int row = y; row < y + h; ++row) {
            FrameRow kind = INNER_ROW;
            if (row == y) {
                kind = TOP_ROW;
            } else if (title != nullptr && row == y + 2) {
                kind = TITLE_RULE_ROW;
            } else if (row == y + h - 1) {
                kind = BOTTOM_ROW;
            }
            for (int col = x; col < x + w; ++col) {
                if (!inside_clip(col, row)) {
                    continue;
                }
                FrameCol ck = MIDDLE_COL;
                if (col == x) {
                    ck = LEFT_COL;
                } else if (col == x + w - 1) {
                    ck = RIGHT_COL;
                }
                put_cell(col, row, frame_chars[kind][ck]);
            }
        }
    }
    if (title != nullptr) {
        GD_SetPaper(PAL_GREY, 0);
        GD_SetInk(PAL_BLUE);
        GD_SetCursor(x + 1, y + 1);
        for (int i = 0; i < w - 2; ++i) {
            GD_PrintClipped(" ");
        }
        const int length = static_cast<int>(std::strlen(title));
        // Negative when the title is wider than the frame. Width 10 and length 5 start the title 2
        // columns in; length 13 gives -3 and starts it 2 columns left of x.
        const int offset = w - length;
        // Rounds down, also for a title wider than the frame.
        GD_SetCursor(x + (offset >= 0 ? offset / 2 : -((1 - offset) / 2)), y + 1);
        GD_PrintClipped(title);
    }
    GD_PaintShadow(x + 2, y + h, w, 1);
    GD_PaintShadow(x + w, y + 1, 2, h);
    GD_LoadColours(&saved);
}

// Fits the rule to what is already there: a vertical bar (179) at either end becomes a tee, blanks
// between the ends become a line, and other characters stay. The frame has to be painted first, or
// the ends have nothing to join.
void GD_PaintRule(int x, int y, int w) {
    if (!row_inside_clip(y) || GD_CellBuffer() == nullptr) {
        return;
    }
    // The rule is drawn in bright cyan; the caller's colours stay.
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BRIGHT_CYAN);
    for (int col = x; col < x + w; ++col) {
        if (!col_inside_clip(col)) {
            continue;
        }
        const uint8_t existing = cell(col, y)[0];
        if (col == x) {
            if (existing == 179) {
                put_cell(col, y, 195);
            }
        } else if (col == x + w - 1) {
            if (existing == 179) {
                put_cell(col, y, 180);
            }
        } else if (existing == 32) {
            put_cell(col, y, 196);
        }
    }
    GD_LoadColours(&saved);
}

void GD_PaintMark(bool marked) {
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BRIGHT_CYAN);
    GD_PrintClipped("(");
    GD_SetInk(PAL_BRIGHT_WHITE);
    // This draws glyph 7 and rings no bell, as GD_PrintClipped gives control codes no meaning.
    GD_PrintClipped(marked ? "\x07" : " ");
    GD_SetInk(PAL_BRIGHT_CYAN);
    GD_PrintClipped(") ");
    GD_LoadColours(&saved);
}

namespace {

// Maps a cursor of 0 to range onto places 1 to length - 2, between the arrows: with length 10 and
// range 20, cursor 0 gives 1, 10 gives 4 and 20 gives 8. An empty range returns early, before the
// division by zero; a cursor past the range stops at the last place.
int knob_offset(int length, int cursor, int range) {
    if (range <= 0) {
        return 1;
    }
    int k = 1 + static_cast<int>(static_cast<int64_t>(cursor) * (length - 3) / range);
    if (k > length - 2) {
        k = length - 2;
    }
    return k;
}

void put_clipped(int x, int y, int ch) {
    if (inside_clip(x, y)) {
        put_cell(x, y, ch);
    }
}

} // namespace

void GD_PaintHScroll(int x, int y, int w, int cursor, int range) {
    if (!row_inside_clip(y) || GD_CellBuffer() == nullptr) {
        return;
    }
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BLACK);
    GD_SetPaper(PAL_GREY, 0);
    const int knob = x + knob_offset(w, cursor, range);
    put_clipped(x, y, 27);
    for (int col = x + 1; col <= x + w - 2; ++col) {
        put_clipped(col, y, col == knob ? 219 : 177);
    }
    // Keeps the second arrow off the first: a width of 1 still draws it at x + 1.
    put_clipped(x + w - 1 > x ? x + w - 1 : x + 1, y, 26);
    GD_LoadColours(&saved);
}

void GD_PaintVScroll(int x, int y, int h, int cursor, int range) {
    if (!col_inside_clip(x) || GD_CellBuffer() == nullptr) {
        return;
    }
    ColourPair saved;
    GD_StoreColours(&saved);
    GD_SetInk(PAL_BLACK);
    GD_SetPaper(PAL_GREY, 0);
    const int knob = y + knob_offset(h, cursor, range);
    put_clipped(x, y, 24);
    for (int row = y + 1; row <= y + h - 2; ++row) {
        put_clipped(x, row, row == knob ? 219 : 177);
    }
    put_clipped(x, y + h - 1 > y ? y + h - 1 : y + 1, 25);
    GD_LoadColours(&saved);
}

// Decodes one code point and moves *text past it: bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. A bad
// sequence returns 0 with *text unmoved, which is how callers detect it. A terminator also returns
// 0 but does move the pointer, so test for the end first.
uint32_t UTF8_Get(const char **text) {
    const auto *p = reinterpret_cast<const unsigned char *>(*text);
    const unsigned lead = p[0];
    int length;
    uint32_t value;
    if (lead < 0x80) {
        *text += 1;
        return lead;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // A terminator is out of range too, so decoding never passes the end.
        if (p[i] < 0x80 || p[i] > 0xBF) {
            return 0;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    *text += length;
    return value;
}

// Writes up to four bytes without a terminator and returns the place after them, so calls can be
// chained: 0xE9 becomes C3 A9. Above 0x1FFFFF it writes nothing and returns buffer itself.
char *UTF8_Put(char *buffer, uint32_t cp) {
    auto *p = reinterpret_cast<unsigned char *>(buffer);
    if (cp < 0x80) {
        *p++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x1FFFFF) {
        *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return reinterpret_cast<char *>(p);
}

// Stops at the first bad sequence, as GD_PrintUTF8Clipped does, so the count equals the columns
// that call moves the cursor.
int UTF8_Count(const char *text) {
    int count = 0;
    const char *p = text;
    while (*p != '\0') {
        const char *before = p;
        UTF8_Get(&p);
        if (p == before) {
            break;
        }
        ++count;
    }
    return count;
}

// Stops early at the terminator or a bad sequence, so it may advance by fewer than n.
const char *UTF8_Advance(const char *text, int n) {
    const char *p = text;
    for (int i = 0; i < n && *p != '\0'; ++i) {
        const char *before = p;
        UTF8_Get(&p);
        if (p == before) {
            break;
        }
    }
    return p;
}
