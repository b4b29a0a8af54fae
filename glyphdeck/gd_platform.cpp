#include "glyphdeck/gd_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <cmath>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int GD_PlatformScreenDpi() {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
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

int GD_PlatformDisplayFd() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0) {
        return -1;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    return -1;
}

void GD_PlatformOpenAddress(const char *address) {
    // Everything the children need is prepared before forking.
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(address), nullptr};
    const pid_t middle = fork();
    if (middle < 0) {
        return;
    }
    if (middle == 0) {
        // The middle child starts the opener and ends at once, so that the
        // opener is adopted by init and nobody has to wait for it.
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(program, argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}
