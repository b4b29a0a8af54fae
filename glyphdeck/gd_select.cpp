// The toolkit's one choice of back end.
#include "glyphdeck/gd_video.h"

#include "glyphdeck/sdl/gd_sdl.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <cstdlib>
#include <cstring>

namespace {

// The back ends GLYPHDECK_BACKEND can name, by their names.
const GD_Backend *const named_backends[] = {&gd_sdl_backend};

} // namespace

// A back end named in GLYPHDECK_BACKEND is used whatever else holds ("sdl"
// insists on SDL); otherwise, and for a name no back end has, SDL.
const GD_Backend *GD_SelectBackend() {
    const char *named = std::getenv("GLYPHDECK_BACKEND");
    if (named != nullptr) {
        for (const GD_Backend *backend : named_backends) {
            if (std::strcmp(backend->name, named) == 0) {
                return backend;
            }
        }
    }
    return &gd_sdl_backend;
}

const char *GD_StartFailureHint() {
    return GD_CurrentBackend() == &gd_sdl_backend ? GD_PlatformStartHint() : nullptr;
}
