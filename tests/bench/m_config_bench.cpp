// Reading and writing the configuration files of the game that binds the
// most variables: one load of both files, each holding every name of the
// store (known names of other games and unknown names among them), and one
// save of both. Prints the time of each on standard error.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/su_game.h"
#include "common/m_argv.h"
#include "config/m_config.h"

namespace {

namespace fs = std::filesystem;

class Files {
  public:
    Files() {
        std::string pattern = (fs::temp_directory_path() / "m_config_bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            abort();
        }
        root_ = pattern;
        main_ = (root_ / "main.cfg").string();
        extra_ = (root_ / "extra.cfg").string();
        storage_ = {"bench", "-config", main_, "-extraconfig", extra_};
        for (std::string &s : storage_) {
            pointers_.push_back(s.data());
        }
        pointers_.push_back(nullptr);
        arg_count = 5;
        arg_list = pointers_.data();
        if (freopen("/dev/null", "w", stdout) == nullptr) {
            abort();
        }
        SU_ApplyProfile(&game_profiles[2]); // Tamsk
        SU_AttachAll();
        // Every name of both collections, then as many unknown ones.
        std::string text;
        for (const ConfigCollection *c : {&main_config, &extra_config}) {
            for (int i = 0; i < c->count; ++i) {
                text += std::string(c->variables[i].name) + " 1\n";
                text += std::string("unknown_") + c->variables[i].name + " 1\n";
            }
        }
        for (const std::string &path : {main_, extra_}) {
            FILE *file = fopen(path.c_str(), "w");
            fputs(text.c_str(), file);
            fclose(file);
        }
    }
    ~Files() { fs::remove_all(root_); }

  private:
    fs::path root_;
    std::string main_, extra_;
    std::vector<std::string> storage_;
    std::vector<char *> pointers_;
};

Files &TheFiles() {
    static Files files;
    return files;
}

void BM_LoadBothFiles(benchmark::State &state) {
    TheFiles();
    for (auto _ : state) {
        M_LoadConfiguration();
    }
}
BENCHMARK(BM_LoadBothFiles)->Unit(benchmark::kMicrosecond);

// Each save flushes both files and their directory to disk: this is
// mostly the disk's time.
void BM_SaveBothFiles(benchmark::State &state) {
    TheFiles();
    M_LoadConfiguration();
    for (auto _ : state) {
        M_SaveConfiguration();
    }
}
BENCHMARK(BM_SaveBothFiles)->Unit(benchmark::kMicrosecond);

} // namespace

// The figures go to standard error: loading prints its lines on standard
// output, which is sent to /dev/null.
int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
