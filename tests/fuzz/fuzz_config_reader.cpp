// Feeds arbitrary bytes to the configuration reader as both files of a
// game, then writes them out again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/m_argv.h"
#include "app/su_game.h"
#include "config/m_config.h"

namespace {
std::string main_path, extra_path;
std::string args_storage[5];
char *args[6];
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char dir[] = "/tmp/quillane-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        abort();
    main_path = std::string(dir) + "/main.cfg";
    extra_path = std::string(dir) + "/extra.cfg";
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
    M_SaveConfigurationTo(main_path.c_str(), extra_path.c_str());
    M_LoadConfiguration();
    return 0;
}
