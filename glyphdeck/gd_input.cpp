#include "glyphdeck/gd_input.h"

#include "glyphdeck/gd_platform.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <vector>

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

int loop_running = 0;
GD_TickerCallback ticker = nullptr;
void *ticker_data = nullptr;
int ticker_period = 0;
// What the periodic callback said during its last run: that it changed
// nothing shown, and in how many milliseconds it next needs to run (-1: it
// did not say, so its period holds).
bool tick_unchanged = false;
int tick_run_in = -1;
// Whether the desktop must be drawn again before the next wait: set by every
// event taken from SDL's queue and by every run of the periodic callback that
// did not say it changed nothing.
bool paint_due = true;

// The descriptors the wait watches beside the display connection, and the
// set handed to poll (kept, so that waiting allocates nothing).
std::vector<int> watched;
std::vector<pollfd> poll_set;

WaitStats wait_stats{};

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
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0 &&
           SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

// Sleeps until the display connection or, when watch is set, one of the
// watched descriptors has data, or at most ms milliseconds (ms < 0: no
// limit); while SDL has to be pumped (see needs_polling) at most one slice of
// 10 ms. The caller has just pumped SDL's queue empty, so the display library
// holds no unread events and the descriptor tells the truth. Returns true
// when a watched descriptor is readable (or has an error or hang-up to
// report, which its reader takes in the same way).
bool wait_for_display(int ms, bool watch) {
    constexpr int poll_interval = 10;
    const int fd = GD_PlatformDisplayFd();
    int limit = ms;
    if (fd < 0 || needs_polling()) {
        ++wait_stats.polling_waits;
        limit = (ms < 0 || ms > poll_interval) ? poll_interval : ms;
    } else {
        ++wait_stats.blocking_waits;
    }
    poll_set.clear();
    if (fd >= 0) {
        poll_set.push_back(pollfd{fd, POLLIN, 0});
    }
    const size_t first_watched = poll_set.size();
    if (watch) {
        for (const int w : watched) {
            poll_set.push_back(pollfd{w, POLLIN, 0});
        }
    }
    if (poll_set.empty()) {
        SDL_Delay(static_cast<Uint32>(limit));
        return false;
    }
    if (poll(poll_set.data(), poll_set.size(), limit) <= 0) {
        return false; // timed out, or a signal: the caller looks again
    }
    bool readable = false;
    for (size_t i = first_watched; i < poll_set.size(); ++i) {
        if (poll_set[i].revents & POLLNVAL) {
            // Closed without being unwatched: it would end every wait at
            // once from now on.
            GD_UnwatchDescriptor(poll_set[i].fd);
        } else if (poll_set[i].revents != 0) {
            readable = true;
        }
    }
    if (readable) {
        ++wait_stats.descriptor_wakes;
    }
    return readable;
}

// GD_WaitForInput, watching the registered descriptors only when watch is
// set.
void wait_for_input(int timeout, bool watch) {
    timeout = GD_EffectiveTimeout(timeout);
    if (timeout <= 0) {
        while (!event_waiting()) {
            if (wait_for_display(-1, watch)) {
                return;
            }
        }
        return;
    }
    const uint32_t deadline = GD_Clock() + static_cast<uint32_t>(timeout);
    while (!event_waiting()) {
        const auto left = static_cast<int32_t>(deadline - GD_Clock());
        if (left <= 0) {
            return;
        }
        if (wait_for_display(left, watch)) {
            return;
        }
    }
}

// The main loop's wait before the periodic callback's next run: its period,
// or the earlier time it asked for.
void wait_for_ticker() {
    const int requested = tick_run_in;
    if (requested < 0) {
        wait_for_input(ticker_period, true);
        return;
    }
    if (requested == 0) {
        return; // it has work waiting: no wait at all
    }
    const bool bounded = ticker_period > 0 && ticker_period < requested;
    wait_for_input(bounded ? ticker_period : requested, true);
}

} // namespace

int GD_NextInput() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        paint_due = true; // whatever it is, what is shown may follow it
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

int GD_EffectiveTimeout(int timeout) {
    if (GD_ScreenBlinks()) {
        const int to_boundary = 250 - static_cast<int>(GD_Clock() % 250);
        if (timeout == 0 || timeout > to_boundary) {
            timeout = to_boundary + 1;
        }
    }
    return timeout;
}

const WaitStats &GD_GetWaitStats() {
    return wait_stats;
}

void GD_WaitForInput(int timeout) {
    wait_for_input(timeout, true);
}

void GD_RouteInput() {
    for (;;) {
        const int code = GD_NextInput();
        if (code <= 0) {
            return;
        }
        Window *top = GD_TopWindow();
        if (top == nullptr) {
            continue;
        }
        if (!GD_WindowInput(top, code)) {
            GD_DesktopInput(code);
        }
    }
}

void GD_RunLoop() {
    loop_running = 1;
    paint_due = true;
    GD_RouteInput();
    while (GD_TopWindow() != nullptr) {
        // The desktop is drawn only after input or a change; otherwise the
        // screen is only presented, which costs one comparison when nothing
        // changed and shows a new blink phase or a lost window again.
        if (paint_due) {
            paint_due = false;
            GD_PaintDesktop();
        } else {
            GD_PresentScreen();
        }
        if (ticker != nullptr) {
            wait_for_ticker();
            tick_unchanged = false;
            tick_run_in = -1;
            ticker(ticker_data);
            if (!tick_unchanged) {
                paint_due = true;
            }
        } else {
            // Nobody would read a watched descriptor now.
            wait_for_input(0, false);
        }
        if (!loop_running) {
            return;
        }
        GD_RouteInput();
    }
    loop_running = 0;
}

void GD_LeaveLoop() {
    loop_running = 0;
}

void GD_SetTicker(GD_TickerCallback callback, void *data, int period) {
    ticker = callback;
    ticker_data = callback != nullptr ? data : nullptr;
    ticker_period = callback != nullptr ? period : 0;
    tick_unchanged = false;
    tick_run_in = -1;
}

void GD_TickerUnchanged() {
    tick_unchanged = true;
}

void GD_TickerRunIn(int ms) {
    tick_run_in = ms < 0 ? 0 : ms;
}

void GD_WatchDescriptor(int fd) {
    if (fd >= 0 && std::find(watched.begin(), watched.end(), fd) == watched.end()) {
        watched.push_back(fd);
    }
}

void GD_UnwatchDescriptor(int fd) {
    watched.erase(std::remove(watched.begin(), watched.end(), fd), watched.end());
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
