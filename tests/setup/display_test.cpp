// The configured video driver reaches SDL through the environment, unless
// the user's environment named one first.
#include "setup/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "config/m_config.h"
#include "support/test_support.h"

using test_support::RunInChild;

namespace {

bool DriverIs(const char *expected) {
    const char *value = getenv("SDL_VIDEODRIVER");
    return expected == nullptr ? value == nullptr
                               : value != nullptr && strcmp(value, expected) == 0;
}

TEST(VideoDriver, SetFromTheSettingWhenTheUserNamedNone) {
    EXPECT_EQ(RunInChild([] {
                  unsetenv("SDL_VIDEODRIVER");
                  SU_SetVideoDriver(); // empty setting: nothing
                  if (!DriverIs(nullptr))
                      _exit(1);
                  M_ReplaceString(&video_driver, "x11");
                  SU_SetVideoDriver();
                  _exit(DriverIs("x11") ? 0 : 2);
              }),
              0);
}

TEST(VideoDriver, TheUsersEnvironmentWinsThenAndLater) {
    EXPECT_EQ(RunInChild([] {
                  setenv("SDL_VIDEODRIVER", "dummy", 1);
                  M_ReplaceString(&video_driver, "x11");
                  SU_SetVideoDriver();
                  SU_SetVideoDriver();
                  _exit(DriverIs("dummy") ? 0 : 1);
              }),
              0);
}

} // namespace
