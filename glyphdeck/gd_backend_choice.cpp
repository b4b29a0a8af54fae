/*
 * Decides between a window and the terminal from a set of facts: GD_BackendFactsHere gathers them,
 * and GD_ChooseBackendKind judges them without reading the process itself, calling the display
 * probe last.
 */
#include "glyphdeck/gd_backend_choice.h"

#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool Set(const char *value) {
    return value != nullptr && *value != '\0';
}

} // namespace

GD_BackendKind GD_ChooseBackendKind(const GD_BackendFacts &facts) {
    // A name that is set but empty is not null, so it gives SDL; the variables below count empty
    // as unset.
    if (facts.named != nullptr) {
        return std::strcmp(facts.named, "terminal") == 0 ? GD_BackendKind::Terminal
                                                         : GD_BackendKind::Sdl;
    }
    if (Set(facts.sdl_driver) || !facts.input_is_terminal || !facts.output_is_terminal ||
        !Set(facts.term) || std::strcmp(facts.term, "dumb") == 0) {
        return GD_BackendKind::Sdl;
    }
    if (facts.display_opens != nullptr && facts.display_opens()) {
        return GD_BackendKind::Sdl;
    }
    return GD_BackendKind::Terminal;
}

GD_BackendFacts GD_BackendFactsHere() {
    GD_BackendFacts facts{};
    facts.named = std::getenv("GLYPHDECK_BACKEND");
    facts.sdl_driver = std::getenv("SDL_VIDEODRIVER");
    facts.term = std::getenv("TERM");
    facts.input_is_terminal = isatty(0) != 0;
    facts.output_is_terminal = isatty(1) != 0;
    facts.display_opens = GD_PlatformDisplayOpens;
    return facts;
}
