// Input: the toolkit's key codes, the translation of SDL's events into them,
// modifier tracking, key names, waiting for input and the main loop. Also the
// toolkit's bounded string helpers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

union SDL_Event;

// Special keys: mostly 128 plus the PC scan code.
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_MINUS = 45;
constexpr int KEY_EQUALS = 61;
constexpr int KEY_BKSP = 127;
constexpr int KEY_CTRL = 157;
constexpr int KEY_LEFT = 172;
constexpr int KEY_UP = 173;
constexpr int KEY_RIGHT = 174;
constexpr int KEY_DOWN = 175;
constexpr int KEY_SHIFT = 182;
constexpr int KEY_ALT = 184;
constexpr int KEY_CAPS = 186;
constexpr int KEY_F1 = 187;
constexpr int KEY_F2 = 188;
constexpr int KEY_F3 = 189;
constexpr int KEY_F4 = 190;
constexpr int KEY_F5 = 191;
constexpr int KEY_F6 = 192;
constexpr int KEY_F7 = 193;
constexpr int KEY_F8 = 194;
constexpr int KEY_F9 = 195;
constexpr int KEY_F10 = 196;
constexpr int KEY_SCRLCK = 198;
constexpr int KEY_HOME = 199;
constexpr int KEY_PGUP = 201;
constexpr int KEY_END = 207;
constexpr int KEY_PGDN = 209;
constexpr int KEY_INS = 210;
constexpr int KEY_DEL = 211;
constexpr int KEY_F11 = 215;
constexpr int KEY_F12 = 216;
constexpr int KEY_PRTSC = 217;
constexpr int KEY_PAUSE = 255;

// Mouse buttons; 256-271 are reserved for them.
constexpr int GD_CLICK_LEFT = 256;
constexpr int GD_CLICK_RIGHT = 257;
constexpr int GD_CLICK_MIDDLE = 258;
constexpr int GD_WHEEL_UP = 259;
constexpr int GD_WHEEL_DOWN = 260;
constexpr int GD_MOUSE_FIRST = 256;
constexpr int GD_MOUSE_LAST = 271;

// Typed characters beyond ASCII: code point + 384, so 512 is code point 128.
constexpr int GD_CHAR_BASE = 512;

// Modifier indices.
constexpr int GD_SHIFT_KEYS = 0;
constexpr int GD_CTRL_KEYS = 1;
constexpr int GD_ALT_KEYS = 2;

using GD_RawEventHook = int (*)(SDL_Event *event, void *data);
using GD_TickerCallback = void (*)(void *data);

int GD_NextInput();
void GD_PointerCell(int *x, int *y);
int GD_ModifierHeld(int modifier);
void GD_SetUnicodeInput(int on);
void GD_SetRawEventHook(GD_RawEventHook hook, void *data);
void GD_KeyName(int key, char *buffer, size_t size);
// 1 when raw-key input gives an SDL key symbol a code of its own table (the
// keys that translate the same in both modes, and the keypad), 0 when it
// passes the symbol on as the code.
int GD_RawKeyIsTranslated(int sym);
// The code raw-key input gives an SDL key symbol; 0 for the keys it gives
// none (keypad 0 and the keypad's decimal key).
int GD_RawKeyCode(int sym);

// Returns when an event is waiting, when a watched descriptor is readable,
// when the timeout has passed, or when blinking cells need redrawing.
void GD_WaitForInput(int timeout);
// The time-out GD_WaitForInput really waits with, after the blink rule:
// with a blinking cell on screen at most the time to just past the next
// 250 ms boundary; 0 means no time-out.
int GD_EffectiveTimeout(int timeout);
// Counts of how GD_WaitForInput waited: passes that blocked on the display
// connection and passes that had to poll (key held, joysticks, no display).
// descriptor_wakes counts the waits that a watched descriptor ended.
struct WaitStats {
    uint64_t blocking_waits;
    uint64_t polling_waits;
    uint64_t descriptor_wakes;
};
const WaitStats &GD_GetWaitStats();

void GD_RouteInput();
void GD_RunLoop();
void GD_LeaveLoop();
void GD_SetTicker(GD_TickerCallback callback, void *data, int period);

// What a periodic callback may tell the main loop while it runs. A callback
// that says nothing is run again after its period and the desktop is painted
// after every run of it.
//
// This run changed nothing that is shown: the loop does not paint the
// desktop for it (it still presents the screen, for blinking cells and for a
// window that lost its contents).
void GD_TickerUnchanged();
// The callback next needs to run in ms milliseconds (0 or less: at once). Its
// period stays the upper bound: a later time waits for the period. Holds for
// the next wait only.
void GD_TickerRunIn(int ms);

// Descriptors the wait watches beside the display connection, such as a
// network socket: one becoming readable ends GD_WaitForInput, and in the main
// loop the periodic callback then runs at once. The loop watches them only
// while a periodic callback is installed, since it is what reads them; the
// toolkit itself never reads them. Watching a descriptor twice watches it
// once; a descriptor found closed is dropped.
void GD_WatchDescriptor(int fd);
void GD_UnwatchDescriptor(int fd);

void GD_CopyText(char *dest, const char *src, size_t size);
int GD_FormatTextV(char *buffer, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
int GD_FormatText(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
