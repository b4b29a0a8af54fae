// The keyboard of the X display SDL's window lives on.
#pragma once

// 1 when the display's key codes are the evdev ones, that is, the PC scan
// code plus 8 for the keys of the main block; 0 otherwise or without a
// display.
int P_KeyCodesArePcScanCodes();

// The character the key at PC scan code `scancode` types without a modifier
// in the keyboard layout the display uses now: a Unicode code point; 0 when
// the layout gives that place no character (a dead key, say), when the
// display's key codes are not the PC scan codes plus 8, or without a display.
unsigned P_LayoutCharacter(int scancode);

// Takes the keyboard for SDL's window without waiting for another client to
// let go: 1 when the grab was given, 0 when it was refused or there is no
// display.
int P_GrabKeyboard();
// Gives a grab of P_GrabKeyboard back; nothing without one.
void P_ReleaseKeyboard();
