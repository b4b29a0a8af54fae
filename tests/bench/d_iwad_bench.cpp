// The data file search in its worst case: a full search path of 128 real,
// empty directories, so that every name is probed in every directory in
// every case spelling. Prints the time of one search per family.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/d_iwad.h"

namespace {

namespace fs = std::filesystem;

// An empty current directory and 127 empty directories in VORLWADPATH,
// created once for the whole run and removed at its end.
class EmptySearchPath {
  public:
    EmptySearchPath() {
        std::string pattern = (fs::temp_directory_path() / "d_iwad_bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        root_ = pattern;
        old_cwd_ = fs::current_path();
        fs::create_directory(root_ / "cwd");
        fs::current_path(root_ / "cwd");
        std::string list;
        for (int i = 0; i < MAX_SEARCH_PATH_ENTRIES - 1; ++i) {
            const fs::path dir = root_ / ("dir" + std::to_string(i));
            fs::create_directory(dir);
            if (i > 0) {
                list += ';';
            }
            list += dir.string();
        }
        unsetenv("VORLWADDIR");
        setenv("VORLWADPATH", list.c_str(), 1);
        D_ResetSearchPathForTests();
        D_BuildSearchPath();
        if (D_SearchPath().size() != MAX_SEARCH_PATH_ENTRIES) {
            abort();
        }
    }
    ~EmptySearchPath() {
        fs::current_path(old_cwd_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

  private:
    fs::path root_, old_cwd_;
};

EmptySearchPath &Setup() {
    static EmptySearchPath setup;
    return setup;
}

void BM_FindInstalledDataFiles(benchmark::State &state) {
    Setup();
    const int mask = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const DataFileInfo **list = D_FindInstalledDataFiles(mask);
        benchmark::DoNotOptimize(list);
        if (list[0] != nullptr) {
            state.SkipWithError("a data file was found in an empty search path");
        }
        free(list);
    }
}

BENCHMARK(BM_FindInstalledDataFiles)
    ->ArgName("mask")
    ->Arg(0x3f)
    ->Arg(0x40)
    ->Arg(0x80)
    ->Arg(0x100)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
