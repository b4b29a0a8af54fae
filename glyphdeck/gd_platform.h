// The toolkit's hooks into the POSIX desktop: the screen's pixel density, the
// display connection to wait on, and opening an address in the browser.
#pragma once

// Starts SDL's video subsystem (the SDL_InitSubSystem result). With no
// driver named in SDL_VIDEODRIVER it asks for the X11 driver, so that SDL
// never falls back to drawing in the terminal; the name is not left in the
// environment. SIGINT and SIGTERM keep the actions they had before: SDL
// would otherwise turn them into its quit event.
int GD_PlatformStartVideo();

// After a failed GD_PlatformStartVideo: a line (ending in a newline) that
// says why, when it was the X display: that DISPLAY is not set, or which
// display could not be opened. Null otherwise.
const char *GD_PlatformStartHint();

// Horizontal dots per inch of the default screen of the X display, or -1
// when no display can be opened. A desktop's scaling is its Xft.dpi
// resource (the root window's resource database), which wins when set: X
// servers commonly report a fixed 96 dpi whatever the monitor.
int GD_PlatformScreenDpi();

// The value of Xft.dpi in the text of a resource database, rounded, or -1
// when it is not set to a positive number.
int GD_ParseXftDpi(const char *resources);

// The descriptor of SDL's display connection, or -1 when the video driver
// has none to wait on (the dummy driver, for instance).
int GD_PlatformDisplayFd();

// Hands the address to xdg-open in a detached grandchild process, without a
// shell; waits only for the short-lived middle child.
void GD_PlatformOpenAddress(const char *address);
