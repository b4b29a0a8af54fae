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
                  // empty setting: nothing; it says whether it set the driver
                  if (SU_SetVideoDriver() != 0 || !DriverIs(nullptr))
                      _exit(1);
                  M_ReplaceString(&video_driver, "x11");
                  if (SU_SetVideoDriver() != 1)
                      _exit(3);
                  _exit(DriverIs("x11") ? 0 : 2);
              }),
              0);
}

TEST(VideoDriver, TheUsersEnvironmentWinsThenAndLater) {
    EXPECT_EQ(RunInChild([] {
                  setenv("SDL_VIDEODRIVER", "dummy", 1);
                  M_ReplaceString(&video_driver, "x11");
                  if (SU_SetVideoDriver() != 0 || SU_SetVideoDriver() != 0)
                      _exit(2);
                  _exit(DriverIs("dummy") ? 0 : 1);
              }),
              0);
}

} // namespace
