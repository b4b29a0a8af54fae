// The millisecond clock. Each case runs in a fresh process so that its
// first call really is the first.
#include "common/i_timer.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class TimerDeathTest : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int FirstCallIsZeroHoweverLate() {
    usleep(60 * 1000);
    if (I_ElapsedMs() != 0) {
        return 1;
    }
    I_Pause(30);
    const uint32_t later = I_ElapsedMs();
    if (later < 30 || later > 5000) {
        return 2;
    }
    return 0;
}

TEST_F(TimerDeathTest, FirstCallIsZeroHoweverLate) {
    EXPECT_EXIT(exit(FirstCallIsZeroHoweverLate()), testing::ExitedWithCode(0), "");
}

// SDL restarts its tick count when it is initialised; the clock goes on
// counting from where it was instead of wrapping around.
int CarriesOnAcrossSdlStart() {
    if (I_ElapsedMs() != 0) {
        return 1;
    }
    I_Pause(30);
    const uint32_t before = I_ElapsedMs();
    if (SDL_Init(SDL_INIT_NOPARACHUTE) != 0) {
        return 2;
    }
    I_Pause(20);
    const uint32_t after = I_ElapsedMs();
    SDL_Quit();
    if (before < 30 || after < before || after > 5000) {
        return 3;
    }
    return 0;
}

TEST_F(TimerDeathTest, CarriesOnAcrossSdlStart) {
    EXPECT_EXIT(exit(CarriesOnAcrossSdlStart()), testing::ExitedWithCode(0), "");
}

} // namespace
