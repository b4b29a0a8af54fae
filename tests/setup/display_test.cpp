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

// Passing null asks for the variable to be absent altogether, so one that is set but empty fails
// that check. The null test on `value` must come before strcmp, since getenv returns null for an
// unset name.
bool DriverIs(const char *expected) {
    const char *value = getenv("SDL_VIDEODRIVER");
    return expected == nullptr ? value == nullptr
                               : value != nullptr && strcmp(value, expected) == 0;
}

TEST(VideoDriver, SetFromTheSettingWhenTheUserNamedNone) {
    EXPECT_EQ(RunInChild([] {
                  // A driver named in the shell that runs the tests would win over the setting, so
                  // it is removed first. Each failed step leaves with its own code, which the
                  // comparison with 0 then prints.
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
                  // The second call must still take "dummy" for the user's choice and return 0,
                  // although the setting names "x11".
                  if (SU_SetVideoDriver() != 0 || SU_SetVideoDriver() != 0)
                      _exit(2);
                  _exit(DriverIs("dummy") ? 0 : 1);
              }),
              0);
}

TEST(VideoDriver, OnlyADriverThatShowsAWindowIsApplied) {
    struct Case {
        const char *name;
        bool wayland, shows;
    };
    // Case does not matter but the whole name does: "X11" passes while "x1" and "x11x" fail.
    // "wayland" depends on the flag beside it.
    const Case cases[] = {
        {"x11", false, true},     {"X11", false, true},      {"wayland", true, true},
        {"Wayland", true, true},  {"wayland", false, false}, {"dummy", true, false},
        {"directx", true, false}, {"x1", true, false},       {"x11x", true, false},
        {"fbcon", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SU_DriverShowsAWindow(c.name, c.wayland), c.shows) << c.name << " " << c.wayland;
    }
    EXPECT_EQ(RunInChild([] {
                  unsetenv("SDL_VIDEODRIVER");
                  M_ReplaceString(&video_driver, "dummy");
                  if (SU_SetVideoDriver() != 0)
                      _exit(1);
                  _exit(DriverIs(nullptr) ? 0 : 2);
              }),
              0);
}

} // namespace
