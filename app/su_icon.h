// The window icon.
#pragma once

#include <cstdint>

// The icon as 32 rows of 32 pixels of 3 bytes (red, green, blue).
void SU_IconPixels(uint8_t pixels[32 * 32 * 3]);
// The transparency mask of such an image: 4 bytes a row, bit 7 - (i mod 8)
// of byte i div 8 set for every pixel i that is not pure black.
void SU_IconMask(const uint8_t pixels[32 * 32 * 3], uint8_t mask[128]);
// Hands the icon to SDL for the window; nothing in a terminal.
void SU_SetWindowIcon();
