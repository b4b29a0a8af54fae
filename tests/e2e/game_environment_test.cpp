// The environment the game inherits from the setup tool: the video driver
// the toolkit asks SDL for when the user named none is the toolkit's own
// business and does not reach the game; one the user named does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::WriteFile;

namespace {

// Records the video driver it was started with, or "(unset)".
const char recording_game[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"${SDL_VIDEODRIVER-(unset)}\" > \"$RECORD/driver\"\n";

// Down from the first entry of the main menu to its launch button.
const std::vector<std::string> launch_keys = {"Down", "Down", "Down",  "Down",
                                              "Down", "Down", "Return"};

TEST(GameEnvironment, TheVideoDriverReachesTheGameOnlyWhenTheUserNamedIt) {
    struct Case {
        const char *named; // SDL_VIDEODRIVER as the user set it; null: unset
        std::string game_sees;
    };
    for (const Case &c : {Case{nullptr, "(unset)\n"}, Case{"x11", "x11\n"}}) {
        SCOPED_TRACE(c.named != nullptr ? c.named : "unset");
        Session s("quillane-setup", false);
        WriteFile(s.bin() / "quillane-vorl", recording_game);
        chmod((s.bin() / "quillane-vorl").c_str(), 0755);
        if (c.named != nullptr) {
            s.SetEnv(std::string("SDL_VIDEODRIVER=") + c.named);
        }
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        s.Keys(launch_keys);
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_EQ(ReadFile(s.record() / "driver"), c.game_sees);
    }
}

} // namespace
