#include "glyphdeck/gd_video.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const PaletteEntry gd_palette[16] = {
    {0, 0, 0},     {0, 0, 168},     {0, 168, 0},    {0, 168, 168},   {168, 0, 0},   {168, 0, 168},
    {168, 84, 0},  {168, 168, 168}, {84, 84, 84},   {84, 84, 254},   {84, 254, 84}, {84, 254, 254},
    {254, 84, 84}, {254, 84, 254},  {254, 254, 84}, {254, 254, 254},
};

namespace {

constexpr int CELL_COUNT = GD_COLUMNS * GD_ROWS;
constexpr int BUFFER_SIZE = CELL_COUNT * 2;
// Marks a cell of the shadow copy as not shown: no real cell has it, since a
// rendered attribute never has its blink bit set.
constexpr uint16_t CELL_UNKNOWN = 0xFFFF;

const TextFont *current_font = &gd_normal_font;
SDL_Surface *display = nullptr;
SDL_Surface *offscreen = nullptr;
std::unique_ptr<uint8_t[]> cells;
// What each cell of the window shows: character and the attribute after the
// blink phase was applied, or CELL_UNKNOWN.
uint16_t shown[CELL_COUNT];
// The cell bytes of the last present of the whole screen, while nothing but
// such presents happened since: an unchanged screen is then recognised with
// one comparison. last_full_blinking counts the blinking cells among them
// and last_full_hidden is the blink phase they were drawn in.
uint8_t last_full[GD_COLUMNS * GD_ROWS * 2];
bool last_full_valid = false;
int last_full_blinking = 0;
bool last_full_hidden = false;
// Whether any cell blinks, known until the cell buffer is next handed out
// for writing.
bool blink_known = false;
bool blink_any = false;
const char *dump_path = nullptr;
GD_ClockSource clock_source = nullptr;
PresentStats stats{};

void forget_shown() {
    for (uint16_t &s : shown) {
        s = CELL_UNKNOWN;
    }
    last_full_valid = false;
    blink_known = false;
}

bool blink_phase_hidden() {
    return (GD_Clock() / 250) % 2 == 0;
}

// For every byte of glyph bits, eight bytes of 0xFF where a bit is set, in
// pixel order, so that a glyph row becomes pixels with two masks.
struct BitExpansion {
    uint64_t masks[256];
    BitExpansion() {
        for (int bits = 0; bits < 256; ++bits) {
            uint8_t bytes[8];
            for (int px = 0; px < 8; ++px) {
                bytes[px] = (bits & (0x80 >> px)) ? 0xFF : 0x00;
            }
            std::memcpy(&masks[bits], bytes, 8);
        }
    }
};
const BitExpansion expansion;

// Where glyph row 0 of a cell goes, and the glyph's bits.
uint8_t *glyph_target(int col, int row) {
    const TextFont &f = *current_font;
    return static_cast<uint8_t *>(offscreen->pixels) +
           static_cast<size_t>(row) * f.h * offscreen->pitch + static_cast<size_t>(col) * f.w;
}

const uint8_t *glyph_bits(int ch) {
    const TextFont &f = *current_font;
    return f.data + static_cast<size_t>(ch) * f.h * ((f.w + 7) / 8);
}

uint64_t colour_bytes(int colour) {
    return 0x0101010101010101ull * static_cast<uint8_t>(colour);
}

// Any glyph size: rows of any width, the last byte of a row cut to the
// pixels it holds.
void draw_glyph(int col, int row, int ch, int fg, int bg) {
    const TextFont &f = *current_font;
    const uint32_t row_bytes = (f.w + 7) / 8;
    const uint8_t *bits = glyph_bits(ch);
    uint8_t *out = glyph_target(col, row);
    const uint64_t fg_bytes = colour_bytes(fg);
    const uint64_t bg_bytes = colour_bytes(bg);
    for (uint32_t r = 0; r < f.h; ++r, out += offscreen->pitch) {
        uint32_t done = 0;
        for (uint32_t b = 0; b < row_bytes; ++b, done += 8) {
            const uint64_t mask = expansion.masks[*bits++];
            const uint64_t pixels = (fg_bytes & mask) | (bg_bytes & ~mask);
            // The last byte of a row may hold fewer than eight pixels.
            std::memcpy(out + done, &pixels, f.w - done < 8 ? f.w - done : 8);
        }
    }
}

// The built-in sizes: every glyph row is written with stores whose size is
// known here (the small font's four pixels as one 32-bit store, the normal
// font's eight as one 64-bit store, the large font's sixteen as two).
template <uint32_t W, uint32_t H> void draw_glyph_sized(int col, int row, int ch, int fg, int bg) {
    constexpr uint32_t row_bytes = (W + 7) / 8;
    const uint8_t *bits = glyph_bits(ch);
    uint8_t *out = glyph_target(col, row);
    const size_t pitch = offscreen->pitch;
    const uint64_t fg_bytes = colour_bytes(fg);
    const uint64_t bg_bytes = colour_bytes(bg);
    for (uint32_t r = 0; r < H; ++r, out += pitch) {
        for (uint32_t b = 0; b < row_bytes; ++b) {
            const uint64_t mask = expansion.masks[*bits++];
            const uint64_t pixels = (fg_bytes & mask) | (bg_bytes & ~mask);
            if constexpr (W < 8) {
                // Pixel order is byte order: the first W bytes hold the row.
                static_assert(W == 4);
                const auto four = static_cast<uint32_t>(pixels);
                std::memcpy(out, &four, 4);
            } else {
                std::memcpy(out + b * 8, &pixels, 8);
            }
        }
    }
}

using GlyphWriter = void (*)(int col, int row, int ch, int fg, int bg);

// The writer for the current font: a sized one for the built-in fonts,
// the general one for any other size.
GlyphWriter glyph_writer() {
    const TextFont &f = *current_font;
    if (f.w == 4 && f.h == 8) {
        return draw_glyph_sized<4, 8>;
    }
    if (f.w == 8 && f.h == 16) {
        return draw_glyph_sized<8, 16>;
    }
    if (f.w == 16 && f.h == 32) {
        return draw_glyph_sized<16, 32>;
    }
    return draw_glyph;
}

void append_utf8(std::string &out, uint32_t cp) {
    char buf[4];
    char *end = UTF8_Put(buf, cp);
    out.append(buf, end);
}

} // namespace

FontChoice GD_ChooseFont(const char *font_env, bool have_info, int desktop_w, int desktop_h,
                         int dpi) {
    if (font_env != nullptr) {
        if (std::strcmp(font_env, "small") == 0) {
            return FontChoice::Small;
        }
        if (std::strcmp(font_env, "normal") == 0) {
            return FontChoice::Normal;
        }
        if (std::strcmp(font_env, "large") == 0) {
            return FontChoice::Large;
        }
    }
    if (!have_info) {
        return FontChoice::Normal;
    }
    if (desktop_w < 640 || desktop_h < 480) {
        return FontChoice::Small;
    }
    if (dpi < 0) {
        return FontChoice::Normal;
    }
    return dpi > 143 ? FontChoice::Large : FontChoice::Normal;
}

const TextFont &GD_FontFor(FontChoice choice) {
    switch (choice) {
    case FontChoice::Small:
        return gd_small_font;
    case FontChoice::Large:
        return gd_large_font;
    case FontChoice::Normal:
        break;
    }
    return gd_normal_font;
}

const TextFont &GD_CurrentFont() {
    return *current_font;
}

void GD_SetClockSource(GD_ClockSource clock) {
    clock_source = clock;
}

uint32_t GD_Clock() {
    return clock_source != nullptr ? clock_source() : SDL_GetTicks();
}

int GD_Start() {
    if (GD_PlatformStartVideo() < 0) {
        return 0;
    }

    // The desktop's size is only known between starting video and setting a
    // mode. A driver that reports no size (0 x 0, as the dummy driver does)
    // counts as giving no information.
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    const bool have_info = info != nullptr && (info->current_w > 0 || info->current_h > 0);
    const char *font_env = std::getenv("GLYPHDECK_FONT");
    int dpi = -1;
    if (have_info && info->current_w >= 640 && info->current_h >= 480) {
        dpi = GD_PlatformScreenDpi();
    }
    current_font = &GD_FontFor(GD_ChooseFont(font_env, have_info, have_info ? info->current_w : 0,
                                             have_info ? info->current_h : 0, dpi));

    const int width = GD_COLUMNS * static_cast<int>(current_font->w);
    const int height = GD_ROWS * static_cast<int>(current_font->h);
    display = SDL_SetVideoMode(width, height, 0, 0);
    if (display == nullptr) {
        return 0;
    }

    if (offscreen != nullptr) {
        SDL_FreeSurface(offscreen);
    }
    offscreen = SDL_CreateRGBSurface(0, width, height, 8, 0, 0, 0, 0);
    if (offscreen == nullptr) {
        return 0;
    }
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i].r = gd_palette[i].r;
        colours[i].g = gd_palette[i].g;
        colours[i].b = gd_palette[i].b;
        colours[i].unused = 0;
    }
    SDL_SetColors(offscreen, colours, 0, 16);

    SDL_EnableUNICODE(1);

    cells = std::make_unique<uint8_t[]>(BUFFER_SIZE);
    std::memset(cells.get(), 0, BUFFER_SIZE);
    forget_shown();

    SDL_EnableKeyRepeat(500, 30);

    dump_path = std::getenv("GLYPHDECK_SCREEN_DUMP");
    if (dump_path != nullptr && *dump_path == '\0') {
        dump_path = nullptr;
    }
    return 1;
}

const char *GD_StartFailureHint() {
    return GD_PlatformStartHint();
}

void GD_Stop() {
    cells.reset();
    if (offscreen != nullptr) {
        SDL_FreeSurface(offscreen);
        offscreen = nullptr;
    }
    display = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint8_t *GD_CellBuffer() {
    // Whoever takes the buffer may write into it.
    blink_known = false;
    return cells.get();
}

int GD_ScreenBlinks() {
    if (!cells) {
        return 0;
    }
    if (!blink_known) {
        blink_any = false;
        for (int i = 0; i < CELL_COUNT && !blink_any; ++i) {
            blink_any = (cells[i * 2 + 1] & 0x80) != 0;
        }
        blink_known = true;
    }
    return blink_any ? 1 : 0;
}

void GD_InvalidateScreen() {
    forget_shown();
}

void GD_PresentArea(int x, int y, int w, int h) {
    if (!cells || offscreen == nullptr || display == nullptr) {
        return;
    }
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    const int left = clamp(x, GD_COLUMNS);
    const int right = clamp(x + w, GD_COLUMNS);
    const int top = clamp(y, GD_ROWS);
    const int bottom = clamp(y + h, GD_ROWS);

    const bool whole = left == 0 && right == GD_COLUMNS && top == 0 && bottom == GD_ROWS;
    if (whole && last_full_valid && std::memcmp(cells.get(), last_full, BUFFER_SIZE) == 0 &&
        (last_full_blinking == 0 || blink_phase_hidden() == last_full_hidden)) {
        blink_any = last_full_blinking > 0;
        blink_known = true;
        return;
    }
    const GlyphWriter write_glyph = glyph_writer();

    // Only the cells whose look differs from what the window shows are
    // rendered, and only the rectangle around them is pushed.
    bool blink_hidden = false;
    bool clock_read = false;
    int blinking = 0;
    int ch_left = GD_COLUMNS, ch_right = -1, ch_top = GD_ROWS, ch_bottom = -1;
    bool locked = false;
    for (int row = top; row < bottom; ++row) {
        const uint8_t *src = cells.get() + (row * GD_COLUMNS + left) * 2;
        uint16_t *seen = shown + row * GD_COLUMNS;
        for (int col = left; col < right; ++col, src += 2) {
            const int ch = src[0];
            const int attr = src[1];
            const int fg = attr & 15;
            const int bg = (attr >> 4) & 7;
            int shown_fg = fg;
            if (attr & 0x80) {
                ++blinking;
                if (!clock_read) {
                    blink_hidden = blink_phase_hidden();
                    clock_read = true;
                }
                if (blink_hidden) {
                    shown_fg = bg;
                }
            }
            const auto look = static_cast<uint16_t>((ch << 8) | (bg << 4) | shown_fg);
            if (seen[col] == look) {
                continue;
            }
            if (!locked) {
                if (SDL_MUSTLOCK(offscreen)) {
                    SDL_LockSurface(offscreen);
                }
                locked = true;
            }
            seen[col] = look;
            write_glyph(col, row, ch, shown_fg, bg);
            ++stats.cells_rendered;
            if (col < ch_left) {
                ch_left = col;
            }
            if (col > ch_right) {
                ch_right = col;
            }
            if (row < ch_top) {
                ch_top = row;
            }
            ch_bottom = row;
        }
    }
    if (whole) {
        std::memcpy(last_full, cells.get(), BUFFER_SIZE);
        last_full_valid = true;
        last_full_blinking = blinking;
        last_full_hidden = blink_hidden;
        // A present of the whole screen has seen every cell.
        blink_any = blinking > 0;
        blink_known = true;
    } else {
        last_full_valid = false;
    }
    if (!locked) {
        return;
    }
    if (SDL_MUSTLOCK(offscreen)) {
        SDL_UnlockSurface(offscreen);
    }

    const int gw = static_cast<int>(current_font->w);
    const int gh = static_cast<int>(current_font->h);
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(ch_left * gw);
    rect.y = static_cast<Sint16>(ch_top * gh);
    rect.w = static_cast<Uint16>((ch_right + 1 - ch_left) * gw);
    rect.h = static_cast<Uint16>((ch_bottom + 1 - ch_top) * gh);
    SDL_Rect dest = rect;
    SDL_UpperBlit(offscreen, &rect, display, &dest);
    SDL_UpdateRects(display, 1, &rect);
    ++stats.pushes;
    stats.last_x = rect.x;
    stats.last_y = rect.y;
    stats.last_w = rect.w;
    stats.last_h = rect.h;

    if (dump_path != nullptr) {
        GD_WriteScreenDump(dump_path);
    }
}

void GD_PresentScreen() {
    GD_PresentArea(0, 0, GD_COLUMNS, GD_ROWS);
}

const PresentStats &GD_GetPresentStats() {
    return stats;
}

void GD_ResetPresentStats() {
    stats = PresentStats{};
}

uint32_t GD_GlyphCodePoint(int c) {
    // What glyphs 0-31 and 127 show; glyph 0 is blank.
    static const uint32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    c &= 0xFF;
    if (c < 32) {
        return low[c];
    }
    if (c == 127) {
        return 0x2302;
    }
    if (c < 128) {
        return static_cast<uint32_t>(c);
    }
    return gd_cp437_map[c - 128];
}

std::vector<std::string> GD_ScreenLines() {
    std::vector<std::string> lines(GD_ROWS);
    for (int row = 0; row < GD_ROWS; ++row) {
        std::string &line = lines[row];
        line.reserve(GD_COLUMNS * 3);
        for (int col = 0; col < GD_COLUMNS; ++col) {
            append_utf8(line, GD_GlyphCodePoint(GD_CellCharacter(col, row)));
        }
    }
    return lines;
}

std::string GD_ScreenText() {
    std::string text;
    for (const std::string &line : GD_ScreenLines()) {
        text += line;
        text += '\n';
    }
    return text;
}

int GD_CellCharacter(int x, int y) {
    if (!cells || x < 0 || x >= GD_COLUMNS || y < 0 || y >= GD_ROWS) {
        return 0;
    }
    return cells[(y * GD_COLUMNS + x) * 2];
}

int GD_CellAttribute(int x, int y) {
    if (!cells || x < 0 || x >= GD_COLUMNS || y < 0 || y >= GD_ROWS) {
        return 0;
    }
    return cells[(y * GD_COLUMNS + x) * 2 + 1];
}

int GD_WriteScreenDump(const char *path) {
    if (!cells) {
        return 0;
    }
    std::string text = GD_ScreenText();
    static const char hex[] = "0123456789ABCDEF";
    for (int row = 0; row < GD_ROWS; ++row) {
        for (int col = 0; col < GD_COLUMNS; ++col) {
            const int a = GD_CellAttribute(col, row);
            text += hex[a >> 4];
            text += hex[a & 15];
        }
        text += '\n';
    }
    const std::string temp = std::string(path) + ".new";
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}
