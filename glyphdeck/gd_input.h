// Input: the back end's events as the toolkit's key codes (gd_keys.h), the
// modifiers held, the pointer's cell, key names and the raw key hook. Also
// the toolkit's bounded string helpers.
#pragma once

#include "glyphdeck/gd_backend.h"
#include "glyphdeck/gd_keys.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Sees every key press and release as the back end reported it, with the
// code it gives in the current input mode (0 for none, and for a release),
// before the code is handed on; non-zero consumes it.
using GD_RawKeyHook = int (*)(const GD_KeyRecord *key, int code, void *data);

int GD_NextInput();
void GD_PointerCell(int *x, int *y);
int GD_ModifierHeld(int modifier);
void GD_SetUnicodeInput(int on);
void GD_SetRawKeyHook(GD_RawKeyHook hook, void *data);
// An input source of the program's own beside the back end's, such as the
// controllers of the gamepad pages: asked at every look for input
// (GD_NextInput), before the back end. It returns non-zero when it took
// something, which counts as input for the redraw. None removes it.
using GD_InputPoll = int (*)(void *data);
void GD_SetInputPoll(GD_InputPoll poll, void *data);
// Whether an input poll is installed, and asking it once: true when it took
// something, which then counts as input for the redraw. The main loop's
// waits ask it between short slices, since no back end wakes for what it
// reads.
bool GD_InputPolled();
bool GD_PollInput();
void GD_KeyName(int key, char *buffer, size_t size);
// The back end's layout_character: what the key at that PC scan code types
// in the user's layout, 0 for nothing or where the back end cannot tell.
unsigned GD_LayoutCharacter(int scancode);
// Whether GD_NextInput has taken any event since the last call: what is
// shown may follow it.
bool GD_InputArrived();

void GD_CopyText(char *dest, const char *src, size_t size);
int GD_FormatTextV(char *buffer, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
int GD_FormatText(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
