// The keyboard of the X display SDL's window lives on.
#pragma once

// Takes the keyboard for SDL's window without waiting for another client to
// let go: 1 when the grab was given, 0 when it was refused or there is no
// display.
int P_GrabKeyboard();
// Gives a grab of P_GrabKeyboard back; nothing without one.
void P_ReleaseKeyboard();
