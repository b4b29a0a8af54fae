// The keyboard of the X display SDL's window lives on; Windows has no grab
// of it (short of a system-wide hook), and so never gives one.
#pragma once

// Takes the keyboard for SDL's window without waiting for another client to
// let go: 1 when the grab was given, 0 when it was refused or there is no
// display.
int P_GrabKeyboard();
// Gives a grab of P_GrabKeyboard back; nothing without one.
void P_ReleaseKeyboard();
