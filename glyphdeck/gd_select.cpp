// The toolkit's one choice of back end.
#include "glyphdeck/gd_video.h"

#include "glyphdeck/sdl/gd_sdl.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"
#if !defined(_WIN32)
#include "glyphdeck/gd_backend_choice.h"
#include "glyphdeck/term/gd_term.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

// GLYPHDECK_BACKEND "terminal" asks for the terminal and "sdl" insists on
// SDL; unnamed, the terminal where SDL could show no window and the user sits
// at a terminal (gd_backend_choice.h); SDL everywhere else, and for a name no
// back end has.
const GD_Backend *GD_SelectBackend() {
#if !defined(_WIN32)
    if (GD_ChooseBackendKind(GD_BackendFactsHere()) == GD_BackendKind::Terminal) {
        return &gd_term_backend;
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

const char *GD_StartFailureHint() {
    return GD_CurrentBackend() == &gd_sdl_backend ? GD_PlatformStartHint() : nullptr;
}
