// Feeds arbitrary bytes to the expansion of response files: as the file
// the command line names, and as a second file it may name, so that files
// naming themselves and each other are reached. Every argument must be a
// terminated text and the vector must end with a null pointer; the
// tokeniser is also checked on its own to keep every argument inside its
// buffer. The files lie in a directory of the fuzzer's own, named by
// absolute paths: the working directory is left alone, so that a relative
// corpus path and the logs of -jobs stay where they were.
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
std::string dir, first_arg;

void RemoveDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Writes the file `name` of the fuzzer's directory. A mention of "@a.rsp"
// or "@b.rsp" in the data names that file by its absolute path, so that
// files naming themselves and each other are still reached.
void Write(const char *name, const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    for (const char *other : {"@a.rsp", "@b.rsp"}) {
        const std::string absolute = "@" + dir + "/" + (other + 1);
        for (size_t at = text.find(other); at != std::string::npos;
             at = text.find(other, at + absolute.size()))
            text.replace(at, strlen(other), absolute);
    }
    FILE *file = fopen((dir + "/" + name).c_str(), "wb");
    if (file == nullptr)
        abort();
    fwrite(text.data(), 1, text.size(), file);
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
    if (mkdtemp(pattern) == nullptr)
        abort();
    dir = pattern;
    first_arg = "@" + dir + "/a.rsp";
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
    static char program[] = "fuzz", tail[] = "-tail";
    char *initial[] = {program, first_arg.data(), tail, nullptr};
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
