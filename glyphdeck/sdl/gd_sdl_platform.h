// The SDL back end's hooks into the X desktop: the screen's pixel density,
// the display connection to wait on, and the keyboard's key codes and
// layout.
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

// Whether the X display DISPLAY names can be opened now (false when DISPLAY
// is not set).
bool GD_PlatformDisplayOpens();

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

// 1 when the display's key codes are the evdev ones, that is, the PC scan
// code plus 8 for the keys of the main block; 0 otherwise or without a
// display.
int GD_PlatformKeyCodesArePcScanCodes();

// The character the key at PC scan code `scancode` types without a modifier
// in the keyboard layout the display uses now: a Unicode code point; 0 when
// the layout gives that place no character (a dead key, say), when the
// display's key codes are not the PC scan codes plus 8, or without a display.
unsigned GD_PlatformLayoutCharacter(int scancode);
