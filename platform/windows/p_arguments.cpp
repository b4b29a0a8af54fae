// The program's arguments from the system's wide command line, and files in
// place of missing standard streams.
#include "platform/p_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/p_charset.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// The directory the running program lies in, without its final separator;
// any length.
std::wstring ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L".";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : path.substr(0, separator);
}

bool HasHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Ties `stream` to a new file at `path`; false when it cannot be made.
bool Reopen(FILE *stream, const std::wstring &path) {
    if (_fileno(stream) >= 0) {
        return _wfreopen(path.c_str(), L"w", stream) != nullptr;
    }
    // A window program started without handles has standard streams that
    // belong to no descriptor, and those the runtime cannot reopen: the
    // stream takes over the state of a newly opened one, which stays open
    // for it and is not used otherwise.
    FILE *opened = _wfopen(path.c_str(), L"w");
    if (opened == nullptr) {
        return false;
    }
    *stream = *opened;
    return true;
}

// Points `stream` at `name` in the program's directory, else in the
// fallback directory (made, with the directories above it, if missing).
void Provide(FILE *stream, const wchar_t *name, std::string (*fallback_directory)()) {
    if (Reopen(stream, ProgramDirectory() + L"\\" + name)) {
        return;
    }
    if (fallback_directory == nullptr) {
        return;
    }
    const std::string directory = fallback_directory();
    if (directory.empty()) {
        return;
    }
    const std::wstring wide = P_Utf8ToWide(directory);
    std::error_code ignored; // an existing directory is no failure
    std::filesystem::create_directories(wide, ignored);
    Reopen(stream, wide + L"\\" + name);
}

} // namespace

char **P_ProgramArguments(int argc, char **argv, int *count) {
    int wide_count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
    if (wide == nullptr) {
        *count = argc;
        return argv;
    }
    // One block that is never freed, as the vector itself is not.
    char **vector =
        static_cast<char **>(calloc(static_cast<size_t>(wide_count) + 1, sizeof(char *)));
    if (vector == nullptr) {
        LocalFree(wide);
        *count = argc;
        return argv;
    }
    bool whole = true;
    for (int i = 0; i < wide_count && whole; ++i) {
        vector[i] = strdup(P_WideToUtf8(wide[i]).c_str());
        whole = vector[i] != nullptr;
    }
    LocalFree(wide);
    if (!whole) {
        // Out of memory this early: the runtime's vector is the best left.
        *count = argc;
        return argv;
    }
    *count = wide_count;
    return vector;
}

void P_ProvideStandardStreams(std::string (*fallback_directory)()) {
    if (!HasHandle(STD_OUTPUT_HANDLE)) {
        Provide(stdout, L"stdout.txt", fallback_directory);
    }
    if (!HasHandle(STD_ERROR_HANDLE)) {
        Provide(stderr, L"stderr.txt", fallback_directory);
    }
}
