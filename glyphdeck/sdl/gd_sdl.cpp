#include "glyphdeck/sdl/gd_sdl.h"

#include "glyphdeck/gd_keys.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_system.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct KeyMapping {
    int sym; // an SDLKey
    int code;
};

// Keys that translate the same in both input modes.
constexpr KeyMapping fixed_keys[] = {
    {SDLK_BACKSPACE, KEY_BKSP},
    {SDLK_TAB, KEY_TAB},
    {SDLK_RETURN, KEY_ENTER},
    {SDLK_PAUSE, KEY_PAUSE},
    {SDLK_ESCAPE, KEY_ESC},
    {SDLK_DELETE, KEY_DEL},
    {SDLK_UP, KEY_UP},
    {SDLK_DOWN, KEY_DOWN},
    {SDLK_RIGHT, KEY_RIGHT},
    {SDLK_LEFT, KEY_LEFT},
    {SDLK_INSERT, KEY_INS},
    {SDLK_HOME, KEY_HOME},
    {SDLK_END, KEY_END},
    {SDLK_PAGEUP, KEY_PGUP},
    {SDLK_PAGEDOWN, KEY_PGDN},
    {SDLK_F1, KEY_F1},
    {SDLK_F2, KEY_F2},
    {SDLK_F3, KEY_F3},
    {SDLK_F4, KEY_F4},
    {SDLK_F5, KEY_F5},
    {SDLK_F6, KEY_F6},
    {SDLK_F7, KEY_F7},
    {SDLK_F8, KEY_F8},
    {SDLK_F9, KEY_F9},
    {SDLK_F10, KEY_F10},
    {SDLK_F11, KEY_F11},
    {SDLK_F12, KEY_F12},
    {SDLK_CAPSLOCK, KEY_CAPS},
    {SDLK_SCROLLOCK, KEY_SCRLCK},
    {SDLK_RSHIFT, KEY_SHIFT},
    {SDLK_LSHIFT, KEY_SHIFT},
    {SDLK_RCTRL, KEY_CTRL},
    {SDLK_LCTRL, KEY_CTRL},
    {SDLK_RALT, KEY_ALT},
    {SDLK_LALT, KEY_ALT},
    {SDLK_RMETA, KEY_ALT},
    {SDLK_LMETA, KEY_ALT},
    {SDLK_PRINT, KEY_PRTSC},
};

// Keypad keys in raw-key mode; 0 means no key.
constexpr KeyMapping keypad_keys[] = {
    {SDLK_KP1, KEY_END},  {SDLK_KP2, KEY_DOWN},       {SDLK_KP3, KEY_PGDN},    {SDLK_KP4, KEY_LEFT},
    {SDLK_KP5, '5'},      {SDLK_KP6, KEY_RIGHT},      {SDLK_KP7, KEY_HOME},    {SDLK_KP8, KEY_UP},
    {SDLK_KP9, KEY_PGUP}, {SDLK_KP_DIVIDE, '/'},      {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_MINUS, '-'},
    {SDLK_KP_PLUS, '+'},  {SDLK_KP_ENTER, KEY_ENTER}, {SDLK_KP_EQUALS, '='},   {SDLK_KP0, 0},
    {SDLK_KP_PERIOD, 0},
};

constexpr int CELL_COUNT = GD_COLUMNS * GD_ROWS;
constexpr int BUFFER_SIZE = CELL_COUNT * 2;
// Marks a cell of the shadow copy as not shown: no real cell has it, since a
// rendered attribute never has its blink bit set.
constexpr uint16_t CELL_UNKNOWN = 0xFFFF;

const TextFont *current_font = &gd_normal_font;
SDL_Surface *display = nullptr;
SDL_Surface *offscreen = nullptr;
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
PresentStats stats{};

int unicode_input = 1;
// Held keys of each modifier (GD_SHIFT_KEYS, GD_CTRL_KEYS, GD_ALT_KEYS).
int modifier_count[3] = {0, 0, 0};

WaitStats wait_stats{};

void forget_shown() {
    for (uint16_t &s : shown) {
        s = CELL_UNKNOWN;
    }
    last_full_valid = false;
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

// What a present draws into, read once per present rather than per cell.
struct Canvas {
    uint8_t *pixels;
    size_t pitch;
    const uint8_t *font;
    uint32_t w;
    uint32_t h;
};

uint64_t colour_bytes(int colour) {
    return 0x0101010101010101ull * static_cast<uint8_t>(colour);
}

// A cell's colours as pixel words: the background's byte eight times, and
// the bits that turn it into the ink's where a glyph's mask is set.
struct CellColours {
    uint64_t bg;
    uint64_t flip;
};

// The colours of every shown attribute (background 0-7 above ink 0-15),
// built once, so that a cell's colour words are one load.
struct ColourTable {
    CellColours pairs[128];
    ColourTable() {
        for (int attr = 0; attr < 128; ++attr) {
            pairs[attr].bg = colour_bytes(attr >> 4);
            pairs[attr].flip = colour_bytes(attr & 15) ^ pairs[attr].bg;
        }
    }
};
const ColourTable colour_table;

// Any glyph size: rows of any width, the last byte of a row cut to the
// pixels it holds.
struct AnyGlyph {
    static void draw(const Canvas &c, int col, int row, int ch, CellColours colours) {
        const uint32_t row_bytes = (c.w + 7) / 8;
        const uint8_t *bits = c.font + static_cast<size_t>(ch) * c.h * row_bytes;
        uint8_t *out =
            c.pixels + static_cast<size_t>(row) * c.h * c.pitch + static_cast<size_t>(col) * c.w;
        for (uint32_t r = 0; r < c.h; ++r, out += c.pitch) {
            uint32_t done = 0;
            for (uint32_t b = 0; b < row_bytes; ++b, done += 8) {
                const uint64_t mask = expansion.masks[*bits++];
                const uint64_t pixels = colours.bg ^ (colours.flip & mask);
                // The last byte of a row may hold fewer than eight pixels.
                std::memcpy(out + done, &pixels, c.w - done < 8 ? c.w - done : 8);
            }
        }
    }
};

// The normal and large fonts: every glyph row is written with stores whose
// size is known here (the normal font's eight pixels as one 64-bit store,
// the large font's sixteen as two), and the cell loop is built for each, so
// that the writer is inlined into it.
template <uint32_t W, uint32_t H> struct SizedGlyph {
    static_assert(W % 8 == 0);
    static void draw(const Canvas &c, int col, int row, int ch, CellColours colours) {
        constexpr uint32_t row_bytes = (W + 7) / 8;
        const uint8_t *bits = c.font + static_cast<size_t>(ch) * H * row_bytes;
        uint8_t *out =
            c.pixels + static_cast<size_t>(row) * H * c.pitch + static_cast<size_t>(col) * W;
        const size_t pitch = c.pitch;
        for (uint32_t r = 0; r < H; ++r, out += pitch) {
            for (uint32_t b = 0; b < row_bytes; ++b) {
                const uint64_t pixels = colours.bg ^ (colours.flip & expansion.masks[*bits++]);
                std::memcpy(out + b * 8, &pixels, 8);
            }
        }
    }
};

// The key symbol as a plain number: SDL's events may carry values beyond its
// own enumeration, which must not be read as the enumeration type.
int raw_symbol(const SDL_keysym &keysym) {
    static_assert(sizeof(keysym.sym) == sizeof(int));
    int sym;
    std::memcpy(&sym, &keysym.sym, sizeof sym);
    return sym;
}

// A release may come without its press (the key went down while another
// window had the focus), so a counter never goes below zero.
void count_modifier(int sym, int delta) {
    int index;
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        index = GD_SHIFT_KEYS;
        break;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        index = GD_CTRL_KEYS;
        break;
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LMETA:
    case SDLK_RMETA:
        index = GD_ALT_KEYS;
        break;
    default:
        return;
    }
    modifier_count[index] += delta;
    if (modifier_count[index] < 0) {
        modifier_count[index] = 0;
    }
}

// Presses and releases made while the window lacked the focus were never
// seen: on regaining it the counters start again from the keys held now.
void recount_modifiers() {
    const int mods = SDL_GetModState();
    auto held = [mods](int mask) { return (mods & mask) != 0 ? 1 : 0; };
    modifier_count[GD_SHIFT_KEYS] = held(KMOD_LSHIFT) + held(KMOD_RSHIFT);
    modifier_count[GD_CTRL_KEYS] = held(KMOD_LCTRL) + held(KMOD_RCTRL);
    modifier_count[GD_ALT_KEYS] =
        held(KMOD_LALT) + held(KMOD_RALT) + held(KMOD_LMETA) + held(KMOD_RMETA);
}

// The entry of a key table for an SDL key symbol; none if it has none.
template <size_t N> const KeyMapping *find_mapping(const KeyMapping (&table)[N], int sym) {
    for (const KeyMapping &m : table) {
        if (m.sym == sym) {
            return &m;
        }
    }
    return nullptr;
}

// `symbol` is the key's symbol as its record gives it.
int translate_key(const SDL_keysym &keysym, int symbol) {
    if (const KeyMapping *fixed = find_mapping(fixed_keys, symbol)) {
        return fixed->code;
    }
    if (unicode_input) {
        const int u = keysym.unicode;
        return u < 128 ? u : u + 384;
    }
    return GD_RawKeyCode(symbol);
}

int mouse_code(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return GD_CLICK_LEFT;
    case SDL_BUTTON_RIGHT:
        return GD_CLICK_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return GD_CLICK_MIDDLE;
    case SDL_BUTTON_WHEELUP:
        return GD_WHEEL_UP;
    case SDL_BUTTON_WHEELDOWN:
        return GD_WHEEL_DOWN;
    default:
        break;
    }
    if (button >= 6 && button <= 15) {
        return button + 255;
    }
    return -1; // no code: button 0 or above 15
}

int floor_div(int a, int b) {
    if (b <= 0) {
        return 0;
    }
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Whether SDL queues controller events now: their reader (the joystick
// operations) takes them from the queue while they are on.
bool joystick_events_on() {
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0 &&
           SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

bool event_waiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// Things SDL only notices while its queue is pumped: its own key repeat
// while a key is held, and joystick events while they are enabled.
// SDL reports Num Lock and Caps Lock as held while they are switched on, and
// repeats neither, so they do not count.
bool needs_polling() {
    int count = 0;
    const Uint8 *keys = SDL_GetKeyState(&count);
    for (int i = 0; keys != nullptr && i < count; ++i) {
        if (keys[i] && i != SDLK_NUMLOCK && i != SDLK_CAPSLOCK && i != SDLK_SCROLLOCK) {
            return true;
        }
    }
    return joystick_events_on();
}

// Sleeps until SDL's window has input, one of the watched objects is ready,
// or at most ms milliseconds (ms < 0: no limit); while SDL has to be pumped
// (see needs_polling), or its driver has no window input to wait on, at most
// one slice of 10 ms. The caller has just pumped SDL's queue empty, so the
// window's input tells the truth. Returns true when a watched object is
// ready; one found no longer valid is marked so.
bool wait_for_window(GD_Watched *watched, int count, int ms) {
    constexpr int poll_interval = 10;
    const int input = GD_PlatformWindowInput();
    int limit = ms;
    if (input == GD_NO_WINDOW_INPUT || needs_polling()) {
        ++wait_stats.polling_waits;
        limit = (ms < 0 || ms > poll_interval) ? poll_interval : ms;
    } else {
        ++wait_stats.blocking_waits;
    }
    return GD_System().wait(watched, count, input, limit) == GD_WAIT_WATCHED;
}

int sdl_start() {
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
        dpi = GD_System().screen_dpi();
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
    forget_shown();
    SDL_EnableKeyRepeat(500, 30);
    return 1;
}

void sdl_stop() {
    if (offscreen != nullptr) {
        SDL_FreeSurface(offscreen);
        offscreen = nullptr;
    }
    display = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The small font's glyphs as pixel masks, two rows to a word (the earlier
// row in the low half, which is the first four bytes): a row then costs
// neither a glyph byte's expansion lookup nor colouring of its own.
struct SmallMasks {
    const uint8_t *font = nullptr;
    uint64_t rows[256][4];
    void build(const uint8_t *data) {
        for (int ch = 0; ch < 256; ++ch) {
            for (int r = 0; r < 4; ++r) {
                const uint64_t upper = expansion.masks[data[ch * 8 + r * 2]] & 0xFFFFFFFFu;
                const uint64_t lower = expansion.masks[data[ch * 8 + r * 2 + 1]] & 0xFFFFFFFFu;
                rows[ch][r] = upper | (lower << 32);
            }
        }
        font = data;
    }
};
SmallMasks small_masks;

// The small font (4x8): two rows coloured at once, each stored as 32 bits.
struct SmallGlyph {
    static void draw(const Canvas &c, int col, int row, int ch, CellColours colours) {
        const uint64_t *masks = small_masks.rows[ch];
        uint8_t *out =
            c.pixels + static_cast<size_t>(row) * 8 * c.pitch + static_cast<size_t>(col) * 4;
        const size_t pitch = c.pitch;
        for (int r = 0; r < 4; ++r, out += 2 * pitch) {
            const uint64_t pixels = colours.bg ^ (colours.flip & masks[r]);
            const auto upper = static_cast<uint32_t>(pixels);
            const auto lower = static_cast<uint32_t>(pixels >> 32);
            std::memcpy(out, &upper, 4);
            std::memcpy(out + pitch, &lower, 4);
        }
    }
};

// What a present's cell loop found: the blinking cells, the blink phase
// they were drawn in, and the rectangle around the rendered cells (right
// below left when nothing was rendered, and the surface was not locked).
struct Rendered {
    int blinking = 0;
    bool blink_hidden = false;
    int left = GD_COLUMNS, right = -1, top = GD_ROWS, bottom = -1;
};

// Only the cells whose look differs from what the window shows are
// rendered. Built for each glyph writer, so that no cell pays a call.
template <class Glyph> Rendered render_cells(const GD_Frame *frame) {
    const TextFont &f = *current_font;
    Canvas canvas{nullptr, static_cast<size_t>(offscreen->pitch), f.data, f.w, f.h};
    const bool hidden = frame->blink_hidden != 0;
    const int right = frame->right;
    const int bottom = frame->bottom;
    // Kept in locals, not in the frame or the result: the glyph stores
    // might alias them, and every cell would then load them again.
    int blinking = 0;
    int changed_left = GD_COLUMNS, changed_right = -1, changed_top = GD_ROWS, changed_bottom = -1;
    uint32_t rendered = 0;
    for (int row = frame->top; row < bottom; ++row) {
        const uint8_t *src = frame->cells + (row * GD_COLUMNS + frame->left) * 2;
        uint16_t *seen = shown + row * GD_COLUMNS;
        for (int col = frame->left; col < right; ++col, src += 2) {
            const int ch = src[0];
            // The shown attribute: background above ink, the blink bit
            // dropped, the ink made the background in the hidden phase.
            int attr = src[1];
            if (attr & 0x80) {
                ++blinking;
                attr &= 0x7F;
                if (hidden) {
                    attr = (attr & 0x70) | (attr >> 4);
                }
            }
            const auto look = static_cast<uint16_t>((ch << 8) | attr);
            if (seen[col] == look) {
                continue;
            }
            if (canvas.pixels == nullptr) {
                if (SDL_MUSTLOCK(offscreen)) {
                    SDL_LockSurface(offscreen);
                }
                // The pixels may move when the surface is locked.
                canvas.pixels = static_cast<uint8_t *>(offscreen->pixels);
            }
            seen[col] = look;
            Glyph::draw(canvas, col, row, ch, colour_table.pairs[attr]);
            ++rendered;
            changed_left = std::min(changed_left, col);
            changed_right = std::max(changed_right, col);
            changed_top = std::min(changed_top, row);
            changed_bottom = row;
        }
    }
    stats.cells_rendered += rendered;
    Rendered done;
    done.blinking = blinking;
    done.blink_hidden = blinking > 0 && hidden;
    done.left = changed_left;
    done.right = changed_right;
    done.top = changed_top;
    done.bottom = changed_bottom;
    return done;
}

// The cell loop for the current font: a sized writer for the built-in
// fonts, the general one for any other size.
Rendered render_changed(const GD_Frame *frame) {
    const TextFont &f = *current_font;
    if (f.w == 4 && f.h == 8) {
        if (small_masks.font != f.data) {
            small_masks.build(f.data);
        }
        return render_cells<SmallGlyph>(frame);
    }
    if (f.w == 8 && f.h == 16) {
        return render_cells<SizedGlyph<8, 16>>(frame);
    }
    if (f.w == 16 && f.h == 32) {
        return render_cells<SizedGlyph<16, 32>>(frame);
    }
    return render_cells<AnyGlyph>(frame);
}

void sdl_present(const GD_Frame *frame) {
    if (offscreen == nullptr || display == nullptr) {
        return;
    }
    const uint8_t *cells = frame->cells;
    const int left = frame->left;
    const int right = frame->right;
    const int top = frame->top;
    const int bottom = frame->bottom;

    const bool whole = left == 0 && right == GD_COLUMNS && top == 0 && bottom == GD_ROWS;
    if (whole && last_full_valid && std::memcmp(cells, last_full, BUFFER_SIZE) == 0 &&
        (last_full_blinking == 0 || (frame->blink_hidden != 0) == last_full_hidden)) {
        return;
    }
    // Only the rectangle around the rendered cells is pushed.
    const Rendered done = render_changed(frame);
    if (whole) {
        std::memcpy(last_full, cells, BUFFER_SIZE);
        last_full_valid = true;
        last_full_blinking = done.blinking;
        last_full_hidden = done.blink_hidden;
    } else {
        last_full_valid = false;
    }
    if (done.right < 0) {
        return;
    }
    if (SDL_MUSTLOCK(offscreen)) {
        SDL_UnlockSurface(offscreen);
    }

    const int gw = static_cast<int>(current_font->w);
    const int gh = static_cast<int>(current_font->h);
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(done.left * gw);
    rect.y = static_cast<Sint16>(done.top * gh);
    rect.w = static_cast<Uint16>((done.right + 1 - done.left) * gw);
    rect.h = static_cast<Uint16>((done.bottom + 1 - done.top) * gh);
    SDL_Rect dest = rect;
    SDL_UpperBlit(offscreen, &rect, display, &dest);
    SDL_UpdateRects(display, 1, &rect);
    ++stats.pushes;
    stats.last_x = rect.x;
    stats.last_y = rect.y;
    stats.last_w = rect.w;
    stats.last_h = rect.h;
}

uint32_t modifier_bits() {
    uint32_t bits = 0;
    for (int i = 0; i < 3; ++i) {
        if (modifier_count[i] > 0) {
            bits |= 1u << i;
        }
    }
    return bits;
}

void pointer_cell(int *x, int *y) {
    int px = 0, py = 0;
    SDL_GetMouseState(&px, &py);
    const TextFont &font = GD_CurrentFont();
    *x = floor_div(px, static_cast<int>(font.w));
    *y = floor_div(py, static_cast<int>(font.h));
}

GD_KeyRecord key_record(const SDL_keysym &keysym, int pressed) {
    GD_KeyRecord key{};
    key.scancode = GD_PlatformKeyPosition(keysym.scancode);
    key.symbol = GD_PlatformKeySymbol(raw_symbol(keysym), key.scancode);
    key.modifiers = modifier_bits();
    key.translated = static_cast<uint8_t>(GD_RawKeyIsTranslated(key.symbol));
    key.pressed = static_cast<uint8_t>(pressed);
    return key;
}

// Every event taken gives an event, None for those of no meaning to the
// toolkit: whatever it was, what is shown may follow it. Controller events
// are left in the queue while they are on, for the joystick operations to
// take; otherwise they are stale and taken as None.
int sdl_next_event(GD_InputEvent *out) {
    SDL_Event event;
    SDL_PumpEvents();
    const Uint32 mask = joystick_events_on() ? SDL_ALLEVENTS & ~SDL_JOYEVENTMASK : SDL_ALLEVENTS;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, mask) <= 0) {
        return 0;
    }
    *out = GD_InputEvent{};
    out->type = GD_EventType::None;
    // The window's contents may be gone after these; the next present
    // then pushes everything again. Otherwise they mean nothing here.
    if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_ACTIVEEVENT) {
        forget_shown();
        out->type = GD_EventType::Redraw;
    }
    if (event.type == SDL_ACTIVEEVENT && event.active.gain != 0 &&
        (event.active.state & SDL_APPINPUTFOCUS) != 0) {
        recount_modifiers();
    }
    if (event.type > 12) {
        return 1;
    }
    switch (event.type) {
    case SDL_KEYDOWN:
        count_modifier(raw_symbol(event.key.keysym), 1);
        out->type = GD_EventType::Key;
        out->key = key_record(event.key.keysym, 1);
        out->code = translate_key(event.key.keysym, out->key.symbol);
        break;
    case SDL_KEYUP:
        count_modifier(raw_symbol(event.key.keysym), -1);
        out->type = GD_EventType::Key;
        out->key = key_record(event.key.keysym, 0);
        break;
    case SDL_MOUSEMOTION:
        out->type = GD_EventType::Motion;
        pointer_cell(&out->x, &out->y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        out->code = mouse_code(event.button.button);
        if (out->code >= 0) {
            out->type = GD_EventType::Click;
            pointer_cell(&out->x, &out->y);
        } else {
            out->code = 0;
        }
        break;
    case SDL_QUIT:
        out->type = GD_EventType::Quit;
        break;
    default:
        break;
    }
    return 1;
}

int sdl_wait(GD_Watched *watched, int count, int timeout_ms) {
    if (event_waiting()) {
        return GD_WAIT_INPUT;
    }
    if (wait_for_window(watched, count, timeout_ms)) {
        ++wait_stats.descriptor_wakes;
        return GD_WAIT_WATCHED;
    }
    return GD_WAIT_TIMEOUT;
}

void sdl_set_title(const char *title) {
    SDL_WM_SetCaption(title, nullptr);
}

uint32_t sdl_modifiers() {
    return modifier_bits();
}

void sdl_set_text_input(int on) {
    unicode_input = on;
}

int sdl_open_address(const char *address) {
    return GD_System().open_address(address);
}

unsigned sdl_layout_character(int scancode) {
    return GD_System().layout_character(scancode);
}

} // namespace

const GD_Backend gd_sdl_backend = {
    "sdl",
    sdl_start,
    sdl_stop,
    sdl_present,
    sdl_next_event,
    sdl_wait,
    sdl_set_title,
    sdl_modifiers,
    sdl_set_text_input,
    sdl_open_address,
    pointer_cell,
    SDL_GetTicks,
    sdl_layout_character,
    nullptr,
    nullptr,
};

const PresentStats &GD_GetPresentStats() {
    return stats;
}

void GD_ResetPresentStats() {
    stats = PresentStats{};
}

const WaitStats &GD_GetWaitStats() {
    return wait_stats;
}

int GD_RawKeyIsTranslated(int sym) {
    return find_mapping(fixed_keys, sym) != nullptr || find_mapping(keypad_keys, sym) != nullptr
               ? 1
               : 0;
}

int GD_RawKeyCode(int sym) {
    const KeyMapping *m = find_mapping(fixed_keys, sym);
    if (m == nullptr) {
        m = find_mapping(keypad_keys, sym);
    }
    if (m != nullptr) {
        return m->code;
    }
    if (sym >= 'A' && sym <= 'Z') {
        sym += 'a' - 'A';
    }
    return sym;
}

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
