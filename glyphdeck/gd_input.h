// Input: the translation of SDL's events into the toolkit's key codes
// (gd_keys.h), modifier tracking, key names, waiting for input and the main
// loop. Also the toolkit's bounded string helpers.
#pragma once

#include "glyphdeck/gd_keys.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

union SDL_Event;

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
