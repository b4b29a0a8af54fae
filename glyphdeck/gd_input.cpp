#include "glyphdeck/gd_input.h"

#include "glyphdeck/gd_video.h"

#include <SDL.h>

#include <cstdio>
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

struct KeyNameEntry {
    int code;
    const char *name;
};

constexpr KeyNameEntry key_names[] = {
    {KEY_TAB, "TAB"},     {KEY_ENTER, "ENTER"},   {KEY_ESC, "ESC"},     {KEY_SPACE, "SPACE"},
    {KEY_MINUS, "MINUS"}, {KEY_EQUALS, "EQUALS"}, {KEY_BKSP, "BKSP"},   {KEY_CTRL, "CTRL"},
    {KEY_LEFT, "LEFT"},   {KEY_UP, "UP"},         {KEY_RIGHT, "RIGHT"}, {KEY_DOWN, "DOWN"},
    {KEY_SHIFT, "SHIFT"}, {KEY_ALT, "ALT"},       {KEY_CAPS, "CAPS"},   {KEY_F1, "F1"},
    {KEY_F2, "F2"},       {KEY_F3, "F3"},         {KEY_F4, "F4"},       {KEY_F5, "F5"},
    {KEY_F6, "F6"},       {KEY_F7, "F7"},         {KEY_F8, "F8"},       {KEY_F9, "F9"},
    {KEY_F10, "F10"},     {KEY_SCRLCK, "SCRLCK"}, {KEY_HOME, "HOME"},   {KEY_PGUP, "PGUP"},
    {KEY_END, "END"},     {KEY_PGDN, "PGDN"},     {KEY_INS, "INS"},     {KEY_DEL, "DEL"},
    {KEY_F11, "F11"},     {KEY_F12, "F12"},       {KEY_PRTSC, "PRTSC"}, {KEY_PAUSE, "PAUSE"},
};

int unicode_input = 1;
int modifier_count[3] = {0, 0, 0};
int last_cell_x = 0;
int last_cell_y = 0;
GD_RawEventHook raw_hook = nullptr;
void *raw_hook_data = nullptr;

// Set by every event taken from SDL's queue, cleared by GD_InputArrived.
bool input_arrived = false;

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

int translate_key(const SDL_keysym &keysym) {
    const int raw = raw_symbol(keysym);
    if (const KeyMapping *fixed = find_mapping(fixed_keys, raw)) {
        return fixed->code;
    }
    if (unicode_input) {
        const int u = keysym.unicode;
        return u < 128 ? u : u + 384;
    }
    return GD_RawKeyCode(raw);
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

} // namespace

int GD_NextInput() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        input_arrived = true; // whatever it is, what is shown may follow it
        // The window's contents may be gone after these; the next present
        // then pushes everything again. Otherwise they mean nothing here.
        if (event.type == SDL_VIDEOEXPOSE || event.type == SDL_ACTIVEEVENT) {
            GD_InvalidateScreen();
        }
        if (event.type == SDL_ACTIVEEVENT && event.active.gain != 0 &&
            (event.active.state & SDL_APPINPUTFOCUS) != 0) {
            recount_modifiers();
        }
        if (raw_hook != nullptr && raw_hook(&event, raw_hook_data) != 0) {
            continue;
        }
        if (event.type > 12) {
            continue;
        }
        switch (event.type) {
        case SDL_KEYDOWN:
            count_modifier(raw_symbol(event.key.keysym), 1);
            return translate_key(event.key.keysym);
        case SDL_KEYUP:
            count_modifier(raw_symbol(event.key.keysym), -1);
            break;
        case SDL_MOUSEMOTION: {
            int x, y;
            GD_PointerCell(&x, &y);
            if (x != last_cell_x || y != last_cell_y) {
                last_cell_x = x;
                last_cell_y = y;
                return 0;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            const int code = mouse_code(event.button.button);
            if (code >= 0) {
                return code;
            }
            break;
        }
        case SDL_QUIT:
            return KEY_ESC;
        default:
            break;
        }
    }
    return -1;
}

void GD_PointerCell(int *x, int *y) {
    int px = 0, py = 0;
    SDL_GetMouseState(&px, &py);
    const TextFont &font = GD_CurrentFont();
    *x = floor_div(px, static_cast<int>(font.w));
    *y = floor_div(py, static_cast<int>(font.h));
}

int GD_ModifierHeld(int modifier) {
    if (modifier < 0 || modifier > 2) {
        return 0;
    }
    return modifier_count[modifier] > 0 ? 1 : 0;
}

void GD_SetUnicodeInput(int on) {
    unicode_input = on;
}

void GD_SetRawEventHook(GD_RawEventHook hook, void *data) {
    raw_hook = hook;
    raw_hook_data = hook != nullptr ? data : nullptr;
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

void GD_KeyName(int key, char *buffer, size_t size) {
    if (size == 0) {
        return;
    }
    if (key >= 9 && key <= 255) {
        for (const KeyNameEntry &e : key_names) {
            if (e.code == key) {
                GD_CopyText(buffer, e.name, size);
                return;
            }
        }
    }
    if (key >= 32 && key <= 126) {
        const int upper = (key >= 'a' && key <= 'z') ? key - ('a' - 'A') : key;
        GD_FormatText(buffer, size, "%c", upper);
        return;
    }
    GD_FormatText(buffer, size, "??%i", key);
}

bool GD_InputArrived() {
    const bool arrived = input_arrived;
    input_arrived = false;
    return arrived;
}

void GD_CopyText(char *dest, const char *src, size_t size) {
    if (size == 0) {
        return;
    }
    std::strncpy(dest, src, size - 1);
    dest[size - 1] = '\0';
}

int GD_FormatTextV(char *buffer, size_t size, const char *format, va_list args) {
    if (size == 0) {
        return 0;
    }
    const int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = '\0';
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

int GD_FormatText(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = GD_FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}
