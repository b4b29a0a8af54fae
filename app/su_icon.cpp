/*
 * Turns 32 rows of character codes into RGB pixels, derives a one-bit mask from them, and gives
 * both to SDL as the window icon. The mask depends on finished pixels, since black is what marks a
 * pixel as transparent.
 */
#include "app/su_icon.h"

#include <SDL.h>
#include <cstring>

#include "glyphdeck/term/gd_term.h"

namespace {

const char *const picture[32] = {
#include "app/su_icon.inc"
};

struct Colour {
    char code;
    uint8_t red, green, blue;
};
constexpr Colour palette[] = {
    {'.', 0, 0, 0},       {'G', 170, 170, 170}, {'B', 0, 0, 170},    {'C', 0, 170, 170},
    {'W', 255, 255, 255}, {'w', 200, 200, 200}, {'Y', 255, 255, 85},
};

} // namespace

void SU_IconPixels(uint8_t pixels[32 * 32 * 3]) {
    for (int i = 0; i < 32 * 32; ++i) {
        const char code = picture[i / 32][i % 32];
        uint8_t *pixel = pixels + i * 3;
        // A code absent from the palette stays black and so becomes transparent in the mask.
        pixel[0] = pixel[1] = pixel[2] = 0;
        for (const Colour &colour : palette) {
            if (colour.code == code) {
                pixel[0] = colour.red;
                pixel[1] = colour.green;
                pixel[2] = colour.blue;
            }
        }
    }
}

void SU_IconMask(const uint8_t pixels[32 * 32 * 3], uint8_t mask[128]) {
    memset(mask, 0, 128);
    for (int i = 0; i < 32 * 32; ++i) {
        const uint8_t *pixel = pixels + i * 3;
        if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0) {
            // The leftmost pixel takes the highest bit: pixel 10 sets bit 5 of byte 1.
            mask[i / 8] |= static_cast<uint8_t>(1 << (7 - i % 8));
        }
    }
}

void SU_SetWindowIcon() {
    // A terminal has no window to carry one.
    if (GD_TermRunning()) {
        return;
    }
    // SDL's surface uses this buffer without copying it, so the pixels must outlive the surface.
    static uint8_t pixels[32 * 32 * 3];
    uint8_t mask[128];
    SU_IconPixels(pixels);
    SU_IconMask(pixels, mask);
    // The pitch of 96 is 32 pixels of 3 bytes.
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceFrom(pixels, 32, 32, 24, 96, 0xff, 0xff00, 0xff0000, 0);
    if (surface == nullptr) {
        return;
    }
    SDL_WM_SetIcon(surface, mask);
    SDL_FreeSurface(surface);
}
