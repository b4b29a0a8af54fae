// The choice of back end in the Windows build, which has no terminal back
// end: asking for it says so and gives SDL's window.
#include "glyphdeck/gd_video.h"
#include "glyphdeck/sdl/gd_sdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(BackendChoiceOnWindows, TheTerminalAskedForIsRefusedAloudForTheWindow) {
    struct Case {
        const char *value; // none: unset
        bool told;
    };
    const Case cases[] = {
        {"terminal", true}, {"sdl", false}, {nullptr, false}, {"Terminal", false}};
    for (const Case &c : cases) {
        _putenv_s("GLYPHDECK_BACKEND", c.value != nullptr ? c.value : "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(GD_SelectBackend(), &gd_sdl_backend);
        const std::string said = testing::internal::GetCapturedStderr();
        const char *shown = c.value != nullptr ? c.value : "(unset)";
        if (c.told) {
            EXPECT_EQ(said, "The terminal interface is not part of the Windows build; opening the "
                            "window instead.\n")
                << shown;
        } else {
            EXPECT_EQ(said, "") << shown;
        }
    }
    _putenv_s("GLYPHDECK_BACKEND", "");
}

} // namespace
