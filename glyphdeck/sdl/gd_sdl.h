// The SDL back end: the cell screen rendered with the built-in bitmap fonts
// into an SDL 1.2 window, and SDL's keyboard, mouse, focus and quit events
// turned into the toolkit's input. The only part of the toolkit that uses
// SDL.
#pragma once

#include "glyphdeck/gd_backend.h"

#include <cstdint>

extern const GD_Backend gd_sdl_backend;

// One built-in bitmap font: 256 glyphs in code page 437 order, each h rows of
// (w + 7) / 8 bytes, most significant bit leftmost.
struct TextFont {
    const uint8_t *data;
    uint32_t w;
    uint32_t h;
};

extern const TextFont gd_small_font;  // 4 x 8
extern const TextFont gd_normal_font; // 8 x 16
extern const TextFont gd_large_font;  // 16 x 32

enum class FontChoice { Small, Normal, Large };

// The font rule of start-up, as a pure function so it can be checked case by
// case: font_env is the value of GLYPHDECK_FONT or none; have_info says
// whether SDL reported the desktop size; dpi is the screen's horizontal pixels
// per inch, or -1 when there is no device context.
FontChoice GD_ChooseFont(const char *font_env, bool have_info, int desktop_w, int desktop_h,
                         int dpi);
const TextFont &GD_FontFor(FontChoice choice);

// The font chosen by the last start (the normal font before any start).
const TextFont &GD_CurrentFont();

// Figures about the presents, for tests and benchmarks.
struct PresentStats {
    uint64_t cells_rendered;            // cells drawn into the off-screen surface
    uint64_t pushes;                    // rectangles blitted and pushed to the window
    int last_x, last_y, last_w, last_h; // last pushed rectangle, in pixels
};
const PresentStats &GD_GetPresentStats();
void GD_ResetPresentStats();

// Counts of how the wait waited: passes that blocked on the display
// connection and passes that had to poll (key held, joysticks, no display).
// descriptor_wakes counts the waits that a watched descriptor ended.
struct WaitStats {
    uint64_t blocking_waits;
    uint64_t polling_waits;
    uint64_t descriptor_wakes;
};
const WaitStats &GD_GetWaitStats();

// 1 when raw-key input gives an SDL key symbol a code of its own table (the
// keys that translate the same in both modes, and the keypad), 0 when it
// passes the symbol on as the code.
int GD_RawKeyIsTranslated(int sym);
// The code raw-key input gives an SDL key symbol; 0 for the keys it gives
// none (keypad 0 and the keypad's decimal key).
int GD_RawKeyCode(int sym);
