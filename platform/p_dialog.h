// The message box of fatal errors.
#pragma once

// Shows a fatal error (UTF-8 text, which has already gone to standard
// error) to the user and waits until it is dismissed: in the system's
// message box on Windows. Linux has no message box of its own, so there it
// shows nothing more.
void P_ShowErrorBox(const char *message);
