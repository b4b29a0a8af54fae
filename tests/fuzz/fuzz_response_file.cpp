// Feeds arbitrary bytes to the expansion of response files: as the file
// the command line names, and as a second file it may name, so that files
// naming themselves and each other are reached. Every argument must be a
// terminated text and the vector must end with a null pointer; the
// tokeniser is also checked on its own to keep every argument inside its
// buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/m_response.h"
#include "common/m_argv.h"

namespace {
std::string dir;

void RemoveDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void Write(const char *name, const uint8_t *data, size_t size) {
    FILE *file = fopen(name, "wb");
    if (file == nullptr)
        abort();
    fwrite(data, 1, size, file);
    fclose(file);
}

void CheckTokeniser(const uint8_t *data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back('\0'); // the spare byte behind the contents
    std::vector<char *> args;
    if (!M_TokeniseResponseText(text.data(), size, args))
        return;
    const char *begin = text.data(), *end = text.data() + text.size();
    for (const char *arg : args) {
        if (arg < begin || arg >= end)
            abort();
        if (memchr(arg, '\0', static_cast<size_t>(end - arg)) == nullptr)
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char pattern[] = "/tmp/quillane-fuzz-rsp-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0)
        abort();
    dir = pattern;
    atexit(RemoveDirectory);
    if (freopen("/dev/null", "w", stdout) == nullptr)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CheckTokeniser(data, size);

    // The first half of the input is a.rsp, the rest b.rsp.
    const size_t half = size / 2;
    Write("a.rsp", data, half);
    Write("b.rsp", data + half, size - half);
    static char program[] = "fuzz", first[] = "@a.rsp", tail[] = "-tail";
    static char *initial[] = {program, first, tail, nullptr};
    arg_count = 3;
    arg_list = initial;
    std::string message;
    ExpandFailure failure = M_TryExpandResponseFiles(&message);
    if (failure == ExpandFailure::none) {
        if (arg_list[arg_count] != nullptr || strcmp(arg_list[0], "fuzz") != 0)
            abort();
        for (int i = 0; i < arg_count; ++i) {
            if (arg_list[i] == nullptr)
                abort();
            (void)strlen(arg_list[i]);
        }
    } else if (failure == ExpandFailure::fatal && message.empty()) {
        abort();
    }
    M_ReleaseResponseFiles();
    return 0;
}
