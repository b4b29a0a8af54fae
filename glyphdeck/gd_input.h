// Input: the translation of SDL's events into the toolkit's key codes
// (gd_keys.h), modifier tracking and key names. Also the toolkit's bounded
// string helpers.
#pragma once

#include "glyphdeck/gd_keys.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

union SDL_Event;

using GD_RawEventHook = int (*)(SDL_Event *event, void *data);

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

// Whether GD_NextInput has taken any event since the last call: what is
// shown may follow it.
bool GD_InputArrived();

void GD_CopyText(char *dest, const char *src, size_t size);
int GD_FormatTextV(char *buffer, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
int GD_FormatText(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
