#include "platform/p_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

#include <cstring>

namespace {

bool grabbed = false;

// The answer of P_KeyCodesArePcScanCodes for the display it was asked on:
// the key fields ask at every draw, and the question costs a round trip.
Display *evdev_display = nullptr;
int evdev_answer = 0;

bool WindowInfo(SDL_SysWMinfo *info) {
    SDL_VERSION(&info->version);
    if (SDL_GetWMInfo(info) <= 0)
        return false;
    return info->subsystem == SDL_SYSWM_X11 && info->info.x11.display != nullptr;
}

} // namespace

int P_KeyCodesArePcScanCodes() {
    SDL_SysWMinfo info;
    if (!WindowInfo(&info))
        return 0;
    if (info.info.x11.display == evdev_display)
        return evdev_answer;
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

unsigned P_LayoutCharacter(int scancode) {
    SDL_SysWMinfo info;
    if (scancode <= 0 || scancode > 247 || !P_KeyCodesArePcScanCodes() || !WindowInfo(&info))
        return 0;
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
    if (sym == NoSymbol && group != 0)
        sym = XkbKeycodeToKeysym(display, keycode, 0, 0);
    info.info.x11.unlock_func();
    // Latin-1 key symbols are their code points; others carry one with a
    // flag. Dead keys and the older symbol sets give no character.
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        return static_cast<unsigned>(sym);
    if ((sym & 0xff000000UL) == 0x01000000UL)
        return static_cast<unsigned>(sym & 0x00ffffffUL);
    return 0;
}

int P_GrabKeyboard() {
    SDL_SysWMinfo info;
    if (grabbed || !WindowInfo(&info))
        return grabbed ? 1 : 0;
    info.info.x11.lock_func();
    const int status = XGrabKeyboard(info.info.x11.display, info.info.x11.window, False,
                                     GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
    grabbed = status == GrabSuccess;
    return grabbed ? 1 : 0;
}

void P_ReleaseKeyboard() {
    SDL_SysWMinfo info;
    if (!grabbed)
        return;
    grabbed = false;
    if (!WindowInfo(&info))
        return;
    info.info.x11.lock_func();
    XUngrabKeyboard(info.info.x11.display, CurrentTime);
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
}
