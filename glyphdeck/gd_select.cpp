// The toolkit's one choice of back end.
#include "glyphdeck/gd_video.h"

#include "glyphdeck/sdl/gd_sdl.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"
#if !defined(_WIN32)
#include "glyphdeck/gd_backend_choice.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const GD_Backend *terminal_backend = nullptr;

} // namespace

void GD_OfferTerminalBackend(const GD_Backend *terminal) {
    terminal_backend = terminal;
}

bool GD_IsTerminalBackend(const GD_Backend *backend) {
    return backend != nullptr && backend == terminal_backend;
}

// GLYPHDECK_BACKEND "terminal" asks for the terminal and "sdl" insists on
// SDL; unnamed, the terminal where SDL could show no window and the user sits
// at a terminal (gd_backend_choice.h); SDL everywhere else, and for a name no
// back end has.
const GD_Backend *GD_SelectBackend() {
#if !defined(_WIN32)
    if (terminal_backend != nullptr &&
        GD_ChooseBackendKind(GD_BackendFactsHere()) == GD_BackendKind::Terminal) {
        return terminal_backend;
    }
#else
    // The Windows build has no terminal back end. Asked for it, the program
    // says so and opens its window, which works there wherever the terminal
    // would.
    const char *named = std::getenv("GLYPHDECK_BACKEND");
    if (named != nullptr && std::strcmp(named, "terminal") == 0) {
        std::fputs("The terminal interface is not part of the Windows build; "
                   "opening the window instead.\n",
                   stderr);
    }
#endif
    return &gd_sdl_backend;
}

const char *GD_StartFailureReason() {
    const GD_Backend *backend = GD_CurrentBackend();
    if (backend == nullptr || backend->start_failure == nullptr) {
        return nullptr;
    }
    return backend->start_failure();
}

// SDL's own hint; and where SDL could not start but the user sits at a
// terminal that could show the screen, the way to ask for it (unless the
// user insisted on SDL).
const char *GD_StartFailureHint() {
    if (GD_CurrentBackend() != &gd_sdl_backend) {
        return nullptr;
    }
    static std::string hint;
    const char *platform = GD_PlatformStartHint();
    hint = platform != nullptr ? platform : "";
    const char *named = std::getenv("GLYPHDECK_BACKEND");
    if ((named == nullptr || std::strcmp(named, "sdl") != 0) && terminal_backend != nullptr &&
        terminal_backend->could_start != nullptr && terminal_backend->could_start() == 1) {
        hint += "This terminal can show the program instead: start it with "
                "GLYPHDECK_BACKEND=terminal.\n";
    }
    return hint.empty() ? nullptr : hint.c_str();
}
