/*
 * Grabs and releases the X keyboard for SDL's window, with one flag remembering whether the grab
 * is held. Both directions look the window up afresh and make their Xlib calls between SDL's lock
 * and unlock functions.
 */
#include "platform/p_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

namespace {

bool grabbed = false;

bool WindowInfo(SDL_SysWMinfo *info) {
    // SDL_GetWMInfo checks this version, so it must be filled in first.
    SDL_VERSION(&info->version);
    if (SDL_GetWMInfo(info) <= 0) {
        return false;
    }
    return info->subsystem == SDL_SYSWM_X11 && info->info.x11.display != nullptr;
}

} // namespace

int P_GrabKeyboard() {
    SDL_SysWMinfo info;
    if (grabbed || !WindowInfo(&info)) {
        return grabbed ? 1 : 0;
    }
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
    if (!grabbed) {
        return;
    }
    grabbed = false;
    if (!WindowInfo(&info)) {
        return;
    }
    info.info.x11.lock_func();
    XUngrabKeyboard(info.info.x11.display, CurrentTime);
    // The ungrab request has no reply to wait for; without the flush it could linger in Xlib's
    // buffer.
    XFlush(info.info.x11.display);
    info.info.x11.unlock_func();
}
