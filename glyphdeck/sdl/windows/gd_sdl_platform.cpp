// The SDL back end's hooks on Windows: what SDL's own Windows drivers tell.
// The system's calls (the pixel density, the keyboard layout) come through
// the system operations, since the toolkit includes no system header.
#include "glyphdeck/sdl/gd_sdl_platform.h"

#include "glyphdeck/gd_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>

int GD_PlatformStartVideo() {
    // SDL installs its own handler for these two while their action is the
    // default, and that handler makes them a quit event, which the toolkit
    // takes for Escape (a console's Ctrl+C would close the top window
    // instead of ending the program). Their actions are put back afterwards.
    const auto previous_int = std::signal(SIGINT, SIG_DFL);
    const auto previous_term = std::signal(SIGTERM, SIG_DFL);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    std::signal(SIGINT, previous_int);
    std::signal(SIGTERM, previous_term);
    return result;
}

// SDL's Windows drivers need no display to be named: when they fail there
// is nothing more to tell the user.
const char *GD_PlatformStartHint() {
    return nullptr;
}

// SDL's window has a message queue on the thread that opened it; a driver
// without a window (the dummy driver) gives SDL_GetWMInfo nothing.
int GD_PlatformWindowInput() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWMInfo(&info) > 0 && info.window != nullptr ? 1 : GD_NO_WINDOW_INPUT;
}

// SDL's Windows drivers give the low byte of the key's scan code.
int GD_PlatformKeyPosition(int hardware_code) {
    return hardware_code > 0 && hardware_code < 128 ? hardware_code : 0;
}

// SDL names the keys that type characters by their places on a US keyboard
// (its symbols are looked up in the US layout whatever the user's is); the
// toolkit's symbol is the character of the layout in use, as on X. Keys
// whose place gives no character (a dead key) keep SDL's symbol.
int GD_PlatformKeySymbol(int sdl_symbol, int scancode) {
    if (sdl_symbol < 32 || sdl_symbol > 126 || scancode <= 0) {
        return sdl_symbol;
    }
    const unsigned character = GD_System().layout_character(scancode);
    return character > 32 ? static_cast<int>(character) : sdl_symbol;
}
