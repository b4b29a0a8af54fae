// The toolkit's one choice of back end.
#include "glyphdeck/gd_video.h"

#include "glyphdeck/sdl/gd_sdl.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"
#if !defined(_WIN32)
#include "glyphdeck/gd_backend_choice.h"
#endif

#include <cstdlib>
#include <cstring>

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
#endif
    return &gd_sdl_backend;
}

const char *GD_StartFailureHint() {
    return GD_CurrentBackend() == &gd_sdl_backend ? GD_PlatformStartHint() : nullptr;
}
