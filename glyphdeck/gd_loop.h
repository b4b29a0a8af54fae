// The main loop: waiting for input (with the blink rule, the periodic
// callback and the watched descriptors) and handing it to the top window.
// It sits above the windows, so that nothing below them calls up into them.
#pragma once

#include "glyphdeck/gd_backend.h"

#include <cstdint>

using GD_TickerCallback = void (*)(void *data);

// Returns when an event is waiting, when a watched descriptor is readable,
// when the timeout has passed, when blinking cells need redrawing, or when
// the input poll (GD_SetInputPoll), asked every few milliseconds while one
// is installed, took something.
void GD_WaitForInput(int timeout);
// The time-out GD_WaitForInput really waits with, after the blink rule:
// with a blinking cell on screen at most the time to just past the next
// 250 ms boundary; 0 means no time-out.
int GD_EffectiveTimeout(int timeout);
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
void GD_WatchDescriptor(GD_WaitObject fd);
void GD_UnwatchDescriptor(GD_WaitObject fd);
