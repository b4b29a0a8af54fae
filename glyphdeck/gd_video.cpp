/*
 * Keeps the text screen as one heap buffer of character and attribute bytes and passes it to a
 * back end for showing. GD_Start picks the back end and makes the buffer; before that, and after
 * GD_Stop, the cell readers answer 0 and a present does nothing. Drawing code writes through
 * GD_CellBuffer, then a present wraps the buffer, a clamped rectangle, the blink phase and the
 * focus into a frame. The same cells can be read back as UTF-8 text or written out as a screen
 * dump.
 */
#include "glyphdeck/gd_video.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Indexed by the PAL_ constants, so the order must match theirs: entry 6, {168, 84, 0}, is
// PAL_BROWN.
const PaletteEntry gd_palette[16] = {
    {0, 0, 0},     {0, 0, 168},     {0, 168, 0},    {0, 168, 168},   {168, 0, 0},   {168, 0, 168},
    {168, 84, 0},  {168, 168, 168}, {84, 84, 84},   {84, 84, 254},   {84, 254, 84}, {84, 254, 254},
    {254, 84, 84}, {254, 84, 254},  {254, 254, 84}, {254, 254, 254},
};

namespace {

// Two bytes a cell: 80 * 25 * 2 = 4000.
constexpr int BUFFER_SIZE = GD_COLUMNS * GD_ROWS * 2;

const GD_Backend *chosen_backend = nullptr; // GD_UseBackend's
const GD_Backend *backend = nullptr;        // the started one
std::unique_ptr<uint8_t[]> cells;
// The screen dump's path, a copy of the environment's (whose own text may
// move when the environment changes), or none.
std::string dump_file;
// Points into dump_file, so the two must be set together, as GD_Start does.
const char *dump_path = nullptr;
GD_ClockSource clock_source = nullptr;
// The cells of the last screen dump written, so that a present that leaves
// the screen as it was writes none; empty before the first.
std::vector<uint8_t> dumped;
// Whether any cell blinks, known until the cell buffer is next handed out
// for writing.
bool blink_known = false;
bool blink_any = false;

// Blinking cells change state every 250 ms: at clock 0-249 the quotient is 0 and they are hidden,
// at 250-499 it is 1 and they show.
int blink_phase_hidden() {
    return (GD_Clock() / 250) % 2 == 0 ? 1 : 0;
}

void append_utf8(std::string &out, uint32_t cp) {
    char buf[4];
    char *end = UTF8_Put(buf, cp);
    out.append(buf, end);
}

} // namespace

void GD_UseBackend(const GD_Backend *use) {
    chosen_backend = use;
}

const GD_Backend *GD_CurrentBackend() {
    return backend;
}

void GD_SetClockSource(GD_ClockSource clock) {
    clock_source = clock;
}

// An installed source wins over the back end's clock. The fallback is cut to 32 bits and so wraps
// after about 49.7 days; measure spans by unsigned subtraction.
uint32_t GD_Clock() {
    if (clock_source != nullptr) {
        return clock_source();
    }
    if (backend != nullptr) {
        return backend->clock();
    }
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Returns 1 on success. A back end that fails to start stays the current one, but the cells are
// not set up.
int GD_Start() {
    backend = chosen_backend != nullptr ? chosen_backend : GD_SelectBackend();
    if (backend->start() == 0) {
        return 0;
    }
    cells = std::make_unique<uint8_t[]>(BUFFER_SIZE);
    std::memset(cells.get(), 0, BUFFER_SIZE);
    blink_known = false;

    const char *dump_named = std::getenv("GLYPHDECK_SCREEN_DUMP");
    dump_file = dump_named != nullptr ? dump_named : "";
    dump_path = dump_file.empty() ? nullptr : dump_file.c_str();
    // An empty copy makes the first present write a dump whatever the cells hold.
    dumped.clear();
    return 1;
}

// The back end stays current after the stop, so GD_CurrentBackend and GD_Clock still use it.
void GD_Stop() {
    cells.reset();
    if (backend != nullptr) {
        backend->stop();
    }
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
        // Bit 7 of the attribute is the blink bit (0x87 blinks, 0x07 does not); the scan ends at
        // the first hit.
        for (int i = 0; i < BUFFER_SIZE / 2 && !blink_any; ++i) {
            blink_any = (cells[i * 2 + 1] & 0x80) != 0;
        }
        blink_known = true;
    }
    return blink_any ? 1 : 0;
}

void GD_PresentArea(int x, int y, int w, int h, const GD_FocusPlace &focus) {
    if (!cells || backend == nullptr) {
        return;
    }
    // Both edges are clamped on their own, with right and bottom exclusive: x = -3, w = 10 gives
    // columns 0 to 7, and an area wholly off the screen comes out empty.
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    GD_Frame frame{};
    frame.cells = cells.get();
    frame.left = clamp(x, GD_COLUMNS);
    frame.right = clamp(x + w, GD_COLUMNS);
    frame.top = clamp(y, GD_ROWS);
    frame.bottom = clamp(y + h, GD_ROWS);
    // The clock is read only where some cell blinks.
    frame.blink_hidden = GD_ScreenBlinks() != 0 ? blink_phase_hidden() : 0;
    frame.cursor_x = focus.cursor_x;
    frame.cursor_y = focus.cursor_y;
    frame.focus_row = focus.row;
    backend->present(&frame);
    // Compares the whole buffer, not just the area presented, because the dump holds the whole
    // screen.
    if (dump_path != nullptr &&
        (dumped.empty() || std::memcmp(dumped.data(), cells.get(), BUFFER_SIZE) != 0)) {
        dumped.assign(cells.get(), cells.get() + BUFFER_SIZE);
        GD_WriteScreenDump(dump_path);
    }
}

void GD_PresentScreen(const GD_FocusPlace &focus) {
    GD_PresentArea(0, 0, GD_COLUMNS, GD_ROWS, focus);
}

uint32_t GD_GlyphCodePoint(int c) {
    // What glyphs 0-31 and 127 show; glyph 0 is blank.
    static const uint32_t low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    // Keeps the table indices in range: -1 becomes 255 and 256 becomes 0.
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
        // Three bytes a glyph are enough for code points below 0x10000.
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

// Off the screen the answer is 0, the same as for a blank glyph 0. Cell (5, 2) lies at (2 * 80 +
// 5) * 2 = 330, with its attribute at 331.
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
            // High half first: attribute 0x17 is written as "17", so an attribute line has 160
            // digits.
            text += hex[a >> 4];
            text += hex[a & 15];
        }
        text += '\n';
    }
    // The temporary file lies beside the target, so a reader of path does not meet a half-written
    // dump.
    const std::string temp = std::string(path) + ".new";
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed first, as fclose may report a write that failed late and the replacement
    // needs the complete file. On failure the temporary file is removed.
    if (std::fclose(f) != 0 || !written || GD_System().replace_file(temp.c_str(), path) == 0) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}
