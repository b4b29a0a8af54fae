// The SDL back end's hooks into the desktop SDL's window lives on: on POSIX
// systems the X display (the screen's pixel density, the display connection
// to wait on, the keyboard's key codes and layout); on Windows what SDL's own
// driver there tells (glyphdeck/sdl/windows/), the rest coming through the
// system operations (gd_system.h).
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

// X only: whether the X display DISPLAY names can be opened now (false when DISPLAY
// is not set).
bool GD_PlatformDisplayOpens();

// X only: horizontal dots per inch of the default screen of the X display,
// or -1 when no display can be opened. A desktop's scaling is its Xft.dpi
// resource (the root window's resource database), which wins when set: X
// servers commonly report a fixed 96 dpi whatever the monitor.
int GD_PlatformScreenDpi();

// X only: the value of Xft.dpi in the text of a resource database, rounded, or -1
// when it is not set to a positive number.
int GD_ParseXftDpi(const char *resources);

// The window input the wait watches for SDL's window (see GD_SystemOps'
// wait): the descriptor of the X display connection; on Windows the message
// queue while SDL's driver has a window. GD_NO_WINDOW_INPUT when the video
// driver has none to wait on (the dummy driver, for instance).
int GD_PlatformWindowInput();

// The PC keyboard (set 1) scan code of the key SDL reported with this
// hardware code, or 0 when it cannot be told: X gives the evdev code, which
// is the scan code plus 8 for the keys of the main block; SDL's Windows
// drivers give the scan code itself.
int GD_PlatformKeyPosition(int hardware_code);

// The symbol of a key as the toolkit takes it (GD_KeyRecord's): SDL's
// symbol, which on X follows the layout in use. SDL's Windows drivers name
// the keys of the typing block by their places on a US keyboard; there the
// character the layout in use puts at the key's place replaces it.
int GD_PlatformKeySymbol(int sdl_symbol, int scancode);

// X only: 1 when the display's key codes are the evdev ones, that is, the PC
// scan code plus 8 for the keys of the main block; 0 otherwise or without a
// display.
int GD_PlatformKeyCodesArePcScanCodes();

// X only: the character the key at PC scan code `scancode` types without a modifier
// in the keyboard layout the display uses now: a Unicode code point; 0 when
// the layout gives that place no character (a dead key, say), when the
// display's key codes are not the PC scan codes plus 8, or without a display.
unsigned GD_PlatformLayoutCharacter(int scancode);
