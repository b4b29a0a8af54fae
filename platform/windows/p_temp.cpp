#include "platform/p_temp.h"

#include <windows.h>

#include "platform/p_charset.h"

std::string P_TempDirectory() {
    // The length asked first: a profile's path may be longer than MAX_PATH.
    std::wstring path;
    DWORD length = GetTempPathW(0, nullptr);
    while (length > 0) {
        path.assign(length, L'\0');
        const DWORD written = GetTempPathW(length, path.data());
        if (written < length) {
            path.resize(written);
            break;
        }
        length = written; // the directory changed meanwhile: asked again
    }
    // The system's answer ends in a separator; the callers add their own.
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    // GetTempPathW falls back to the Windows directory itself, so an empty
    // answer only comes with a failure of the call. Below the null device
    // nothing can be created: the launch is then refused, rather than its
    // files put in the working directory, which may be anyone's.
    return path.empty() ? std::string("NUL") : P_WideToUtf8(path);
}

void P_ReleaseTempDirectory() {
    // Nothing is made on Windows: the user's temporary directory is private.
}
