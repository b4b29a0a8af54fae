// The toolkit's one choice of back end.
#include "glyphdeck/gd_video.h"

#include "glyphdeck/sdl/gd_sdl.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"
#if !defined(_WIN32)
#include "glyphdeck/gd_backend_choice.h"
#include "glyphdeck/term/gd_term.h"
#endif

#include <cstdlib>
#include <cstring>
#include <string>

// GLYPHDECK_BACKEND "terminal" asks for the terminal and "sdl" insists on
// SDL; unnamed, the terminal where SDL could show no window and the user sits
// at a terminal (gd_backend_choice.h); SDL everywhere else, and for a name no
// back end has.
const GD_Backend *GD_SelectBackend() {
#if !defined(_WIN32)
    if (GD_ChooseBackendKind(GD_BackendFactsHere()) == GD_BackendKind::Terminal) {
        return &gd_term_backend;
    }
#endif
    return &gd_sdl_backend;
}

const char *GD_StartFailureReason() {
#if !defined(_WIN32)
    if (GD_CurrentBackend() == &gd_term_backend) {
        return GD_TermStartFailure();
    }
#endif
    return nullptr;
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
#if !defined(_WIN32)
    const char *named = std::getenv("GLYPHDECK_BACKEND");
    if ((named == nullptr || std::strcmp(named, "sdl") != 0) && GD_TermCouldStart()) {
        hint += "This terminal can show the program instead: start it with "
                "GLYPHDECK_BACKEND=terminal.\n";
    }
#endif
    return hint.empty() ? nullptr : hint.c_str();
}
