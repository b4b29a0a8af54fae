// The cost of presenting the screen, for each of the three fonts: a full
// present after every cell changed, after one cell changed, and with nothing
// changed, beside its floor: one bare SDL_BlitSurface of the whole window
// and one SDL_UpdateRect of it (what a full present must do at least). Runs
// on whatever video driver SDL_VIDEODRIVER names (the dummy driver by
// default; an X display gives real pushes).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "glyphdeck/gd_video.h"

namespace {

const char *const font_names[] = {"small", "normal", "large"};

// Starts the toolkit with the font of the benchmark's argument.
struct Started {
    explicit Started(benchmark::State &state) {
        setenv("GLYPHDECK_FONT", font_names[state.range(0)], 1);
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        ok = GD_Start() == 1;
        if (!ok) {
            state.SkipWithError("GD_Start failed");
        }
        state.SetLabel(font_names[state.range(0)]);
    }
    ~Started() { GD_Stop(); }
    bool ok;
};

void FillScreen(int seed) {
    uint8_t *cells = GD_CellBuffer();
    for (int i = 0; i < GD_COLUMNS * GD_ROWS; ++i) {
        cells[i * 2] = static_cast<uint8_t>(i + seed);
        cells[i * 2 + 1] = static_cast<uint8_t>((i + seed) & 0x7F);
    }
}

void BM_PresentAllChanged(benchmark::State &state) {
    Started started(state);
    int seed = 0;
    for (auto _ : state) {
        FillScreen(++seed);
        GD_PresentScreen();
    }
}

void BM_PresentOneChanged(benchmark::State &state) {
    Started started(state);
    FillScreen(0);
    GD_PresentScreen();
    uint8_t *cell = GD_CellBuffer() + (12 * GD_COLUMNS + 40) * 2;
    for (auto _ : state) {
        ++cell[0];
        GD_PresentScreen();
    }
}

void BM_PresentNothingChanged(benchmark::State &state) {
    Started started(state);
    FillScreen(0);
    GD_PresentScreen();
    for (auto _ : state) {
        GD_PresentScreen();
    }
}

// The floor: one blit of a whole 8-bit surface of the window's size to the
// window, and the push of the window.
void BM_BareBlit(benchmark::State &state) {
    Started started(state);
    SDL_Surface *display = SDL_GetVideoSurface();
    SDL_Surface *source = SDL_CreateRGBSurface(0, display->w, display->h, 8, 0, 0, 0, 0);
    // The palette and a screenful of pixels in all its colours, as a
    // present blits them.
    SDL_Color colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = {gd_palette[i].r, gd_palette[i].g, gd_palette[i].b, 0};
    }
    SDL_SetColors(source, colours, 0, 16);
    auto *pixels = static_cast<uint8_t *>(source->pixels);
    for (int y = 0; y < source->h; ++y) {
        for (int x = 0; x < source->w; ++x) {
            pixels[y * source->pitch + x] = static_cast<uint8_t>((x * 7 + y * 13) & 15);
        }
    }
    for (auto _ : state) {
        SDL_BlitSurface(source, nullptr, display, nullptr);
        SDL_UpdateRect(display, 0, 0, 0, 0);
    }
    SDL_FreeSurface(source);
}

BENCHMARK(BM_PresentAllChanged)->DenseRange(0, 2);
BENCHMARK(BM_PresentOneChanged)->DenseRange(0, 2);
BENCHMARK(BM_PresentNothingChanged)->DenseRange(0, 2);
BENCHMARK(BM_BareBlit)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
