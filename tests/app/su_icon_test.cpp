// The window icon: its transparency mask and its hand-over to SDL.
#include "app/su_icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(WindowIcon, MaskMarksEveryPixelThatIsNotPureBlack) {
    uint8_t pixels[32 * 32 * 3] = {};
    pixels[0 * 3 + 0] = 1;    // pixel 0, red
    pixels[9 * 3 + 2] = 255;  // pixel 9, blue
    pixels[1023 * 3 + 1] = 7; // the last pixel, green
    uint8_t mask[128];
    SU_IconMask(pixels, mask);
    uint8_t expected[128] = {};
    expected[0] = 0x80;
    expected[1] = 0x40;
    expected[127] = 0x01;
    EXPECT_EQ(memcmp(mask, expected, sizeof(mask)), 0);
}

TEST(WindowIcon, TheArtworkHasTransparentCornersAndAnOpaqueScreen) {
    uint8_t pixels[32 * 32 * 3];
    uint8_t mask[128];
    SU_IconPixels(pixels);
    SU_IconMask(pixels, mask);
    auto opaque = [&](int x, int y) { return (mask[(y * 32 + x) / 8] >> (7 - x % 8)) & 1; };
    EXPECT_FALSE(opaque(0, 0));
    EXPECT_FALSE(opaque(0, 31));
    EXPECT_TRUE(opaque(10, 10));
    EXPECT_TRUE(opaque(31, 0)); // the tip of the quill
}

TEST(WindowIcon, IsAcceptedBySdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SU_SetWindowIcon();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 0, 0), nullptr) << SDL_GetError();
    SDL_Quit();
}

} // namespace
