// The cost of laying out and drawing a desktop of windows with many widgets
// and nested tables, as every pass of the main loop does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "glyphdeck/glyphdeck.h"

namespace {

void BM_PaintDesktop(benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (GD_Start() != 1) {
        state.SkipWithError("GD_Start failed");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    for (int n = 0; n < 3; ++n) {
        Window *w = GD_OpenWindow("Bench");
        GD_ChangeColumnCount(w, 3);
        for (int r = 0; r < rows; ++r) {
            GD_AppendAll(w, GD_MakeLabel("Label"), GD_MakeButton("Button"),
                         GD_MakeRow(GD_MakeButton("a"), GD_MakeButton("b"), nullptr), nullptr);
        }
    }
    for (auto _ : state) {
        GD_PaintDesktop();
    }
    state.SetItemsProcessed(state.iterations() * rows * 3 * 3);
    while (GD_TopWindow() != nullptr) {
        GD_DismissWindow(GD_TopWindow());
    }
    GD_Stop();
}

BENCHMARK(BM_PaintDesktop)->Arg(6)->Arg(20)->Arg(60);

} // namespace

BENCHMARK_MAIN();
