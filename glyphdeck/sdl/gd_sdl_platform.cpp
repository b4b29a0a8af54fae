#include "glyphdeck/sdl/gd_sdl_platform.h"

#include "glyphdeck/gd_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Why the X11 driver could not start, for the user; empty when it did.
std::string start_hint;

// The reason SDL's X11 driver could not start when it is the display:
// DISPLAY is not set, or the display it names could not be opened.
std::string NoDisplayHint() {
    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "No X display to open the window on: DISPLAY is not set.\n";
    }
    if (Display *reached = XOpenDisplay(display)) {
        XCloseDisplay(reached); // it is there: something else failed
        return {};
    }
    return std::string("The X display \"") + display + "\" could not be opened.\n";
}

// The answer of GD_PlatformKeyCodesArePcScanCodes for the display it was
// asked on: the key fields ask at every draw, and the question costs a
// round trip.
Display *evdev_display = nullptr;
int evdev_answer = 0;

// SDL's window on an X display, or false.
bool x11_window(SDL_SysWMinfo *info) {
    SDL_VERSION(&info->version);
    return SDL_GetWMInfo(info) > 0 && info->subsystem == SDL_SYSWM_X11 &&
           info->info.x11.display != nullptr;
}

} // namespace

int GD_PlatformStartVideo() {
    start_hint.clear();
    // SDL installs its own handler for these two while their action is the
    // default, and that handler makes them a quit event, which the toolkit
    // takes for Escape. Blocking them while SDL starts and putting their
    // actions back afterwards leaves nothing of that handler behind; a
    // signal that came meanwhile is delivered once they are unblocked.
    sigset_t ending, previous_mask;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_mask);
    struct sigaction previous_int {};
    struct sigaction previous_term {};
    sigaction(SIGINT, nullptr, &previous_int);
    sigaction(SIGTERM, nullptr, &previous_term);

    // Left to itself, SDL falls back to its text-art drivers when no X
    // display can be reached, which fill the terminal and never end. An
    // empty name is no choice: SDL would find no driver of that name.
    const char *named = std::getenv("SDL_VIDEODRIVER");
    const bool forced = named == nullptr || named[0] == '\0';
    if (forced) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (forced) {
        unsetenv("SDL_VIDEODRIVER");
        if (result < 0) {
            start_hint = NoDisplayHint();
        }
    }

    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    return result;
}

const char *GD_PlatformStartHint() {
    return start_hint.empty() ? nullptr : start_hint.c_str();
}

int GD_ParseXftDpi(const char *resources) {
    if (resources == nullptr) {
        return -1;
    }
    constexpr char name[] = "Xft.dpi";
    int found = -1;
    for (const char *line = resources; *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        if (end == nullptr) {
            end = line + std::strlen(line);
        }
        const char *p = line;
        while (p < end && (*p == ' ' || *p == '\t')) {
            ++p;
        }
        if (static_cast<size_t>(end - p) > sizeof name - 1 &&
            std::strncmp(p, name, sizeof name - 1) == 0) {
            p += sizeof name - 1;
            while (p < end && (*p == ' ' || *p == '\t')) {
                ++p;
            }
            if (p < end && *p == ':') {
                const std::string value(p + 1, end);
                char *rest = nullptr;
                const double dpi = std::strtod(value.c_str(), &rest);
                while (rest != nullptr && (*rest == ' ' || *rest == '\t' || *rest == '\r')) {
                    ++rest;
                }
                // The last setting of a name is the one that counts.
                if (rest != value.c_str() && rest != nullptr && *rest == '\0' && dpi > 0 &&
                    dpi < 100000) {
                    found = static_cast<int>(std::lround(dpi));
                } else {
                    found = -1;
                }
            }
        }
        line = *end == '\n' ? end + 1 : end;
    }
    return found;
}

bool GD_PlatformDisplayOpens() {
    const char *name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    Display *display = XOpenDisplay(name);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

int GD_PlatformScreenDpi() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
    }
    const int xft_dpi = GD_ParseXftDpi(XResourceManagerString(display));
    if (xft_dpi > 0) {
        XCloseDisplay(display);
        return xft_dpi;
    }
    const int screen = DefaultScreen(display);
    const int pixels = DisplayWidth(display, screen);
    const int mm = DisplayWidthMM(display, screen);
    XCloseDisplay(display);
    if (mm <= 0) {
        return -1;
    }
    return static_cast<int>(std::lround(pixels * 25.4 / mm));
}

int GD_PlatformWindowInput() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0) {
        return GD_NO_WINDOW_INPUT;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    return GD_NO_WINDOW_INPUT;
}

int GD_PlatformKeyPosition(int hardware_code) {
    return hardware_code > 8 && GD_PlatformKeyCodesArePcScanCodes() ? hardware_code - 8 : 0;
}

int GD_PlatformKeySymbol(int sdl_symbol, int) {
    return sdl_symbol;
}

int GD_PlatformKeyCodesArePcScanCodes() {
    SDL_SysWMinfo info;
    if (!x11_window(&info)) {
        return 0;
    }
    if (info.info.x11.display == evdev_display) {
        return evdev_answer;
    }
    info.info.x11.lock_func();
    Display *display = info.info.x11.display;
    int result = 0;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (keyboard != nullptr) {
        keyboard->dpy = display;
        if (XkbGetNames(display, XkbKeycodesNameMask, keyboard) == Success &&
            keyboard->names != nullptr && keyboard->names->keycodes != None) {
            char *name = XGetAtomName(display, keyboard->names->keycodes);
            if (name != nullptr) {
                result = std::strncmp(name, "evdev", 5) == 0 ? 1 : 0;
                XFree(name);
            }
        }
        XkbFreeKeyboard(keyboard, 0, True);
    }
    info.info.x11.unlock_func();
    evdev_display = display;
    evdev_answer = result;
    return result;
}

unsigned GD_PlatformLayoutCharacter(int scancode) {
    SDL_SysWMinfo info;
    if (scancode <= 0 || scancode > 247 || !GD_PlatformKeyCodesArePcScanCodes() ||
        !x11_window(&info)) {
        return 0;
    }
    info.info.x11.lock_func();
    Display *display = info.info.x11.display;
    const auto keycode = static_cast<KeyCode>(scancode + 8);
    // The layout in use is the keyboard's group now: the player may have
    // switched from the first. A key without symbols in that group shows
    // those of the first.
    XkbStateRec state;
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    // Xlib keeps the keyboard map itself on the client side after the first
    // call.
    KeySym sym = XkbKeycodeToKeysym(display, keycode, group, 0);
    if (sym == NoSymbol && group != 0) {
        sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
    }
    info.info.x11.unlock_func();
    // Latin-1 key symbols are their code points; others carry one with a
    // flag. Dead keys and the older symbol sets give no character.
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) {
        return static_cast<unsigned>(sym);
    }
    if ((sym & 0xff000000UL) == 0x01000000UL) {
        return static_cast<unsigned>(sym & 0x00ffffffUL);
    }
    return 0;
}
