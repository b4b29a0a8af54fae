#include "platform/p_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

#include <cstring>

namespace {

bool grabbed = false;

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
    return result;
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
