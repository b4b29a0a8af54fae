// Feeds arbitrary bytes to the configuration reader as both files of a
// game, saves what was read through the real save path (the main file by a
// new copy, the extra file, which has a second link, in place), and reads
// the saved files back: saving that again must give the same files, or a
// value was written in a form that reads back as something else. The test
// run's copies (M_SaveConfigurationTo) must hold the same as the files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/su_game.h"
#include "common/m_argv.h"
#include "config/m_config.h"

namespace {
std::string dir, main_path, extra_path, main_copy, extra_copy;
std::string args_storage[5];
char *args[6];

void RemoveDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string Contents(const std::string &path) {
    std::string out;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        abort();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.append(buffer, n);
    fclose(file);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // In memory where possible: every save flushes to disk, which would
    // otherwise take most of the time.
    std::string pattern =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quillane-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        abort();
    dir = pattern;
    atexit(RemoveDirectory);
    main_path = dir + "/main.cfg";
    extra_path = dir + "/extra.cfg";
    main_copy = dir + "/tmp.cfg";
    extra_copy = dir + "/extratmp.cfg";
    // The journal of the in-place rewrite and the locks go into the
    // fuzzer's directory, not the home of whoever runs it.
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    // A second name for the extra file: saving it rewrites it in place,
    // while the main file is replaced by a new copy.
    FILE *extra = fopen(extra_path.c_str(), "wb");
    if (extra == nullptr || fclose(extra) != 0 ||
        link(extra_path.c_str(), (dir + "/extra-link.cfg").c_str()) != 0)
        abort();
    args_storage[0] = "fuzz";
    args_storage[1] = "-config";
    args_storage[2] = main_path;
    args_storage[3] = "-extraconfig";
    args_storage[4] = extra_path;
    for (int i = 0; i < 5; ++i)
        args[i] = args_storage[i].data();
    args[5] = nullptr;
    arg_count = 5;
    arg_list = args;
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    // Tamsk binds the most variables of every type.
    SU_ApplyProfile(&game_profiles[2]);
    SU_AttachAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (const std::string &path : {main_path, extra_path}) {
        FILE *file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            abort();
        fwrite(data, 1, size, file);
        fclose(file);
    }
    M_LoadConfiguration();
    if (!M_SaveConfiguration())
        abort();
    const std::string main_saved = Contents(main_path), extra_saved = Contents(extra_path);
    M_LoadConfiguration();
    if (!M_SaveConfiguration())
        abort();
    if (Contents(main_path) != main_saved || Contents(extra_path) != extra_saved)
        abort();
    if (!M_SaveConfigurationTo(main_copy.c_str(), extra_copy.c_str()))
        abort();
    if (Contents(main_copy) != main_saved || Contents(extra_copy) != extra_saved)
        abort();
    unlink(main_copy.c_str());
    unlink(extra_copy.c_str());
    return 0;
}
