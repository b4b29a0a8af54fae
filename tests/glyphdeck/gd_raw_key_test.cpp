// Which SDL key symbols raw-key input translates through its own tables.
#include "glyphdeck/sdl/gd_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A result of 1 means the symbol goes through the tables, 0 that it does not.
TEST(RawKeyTranslation, FixedKeysAndTheKeypadOnly) {
    struct Case {
        int sym;
        int translated;
    };
    // Being a modifier does not decide it: left Shift is translated, Num Lock and Mode are not.
    // The keypad is tried at its digits, Enter and equals sign.
    const Case cases[] = {
        {SDLK_RETURN, 1},   {SDLK_F3, 1},    {SDLK_PAUSE, 1},    {SDLK_LSHIFT, 1},
        {SDLK_PRINT, 1},    {SDLK_KP0, 1},   {SDLK_KP_ENTER, 1}, {SDLK_KP_EQUALS, 1},
        {SDLK_a, 0},        {SDLK_SPACE, 0}, {SDLK_NUMLOCK, 0},  {SDLK_MENU, 0},
        {SDLK_WORLD_29, 0}, {189, 0},        {SDLK_MODE, 0},     {1000, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GD_RawKeyIsTranslated(c.sym), c.translated) << c.sym;
    }
}

} // namespace
