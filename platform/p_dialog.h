// The message box of fatal errors.
#pragma once

// Shows a fatal error to the user and waits until it is dismissed. This
// platform has no message box of its own, and the text has already gone to
// standard error, so there is nothing more to show.
void P_ShowErrorBox(const char *message);
