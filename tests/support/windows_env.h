// The POSIX calls for the environment and temporary directories that tests
// use, on Windows, where the C runtime has others in their place: every test
// program built for Windows includes this first (tests/CMakeLists.txt), so
// that the tests say the same on both systems.
#pragma once

#ifdef _WIN32
#include <cstdlib>
#include <direct.h>
#include <io.h>

// _putenv_s copies the text, and updates the system's copy of the
// environment as well as the C runtime's (which getenv reads).
inline int setenv(const char *name, const char *value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) {
        return 0;
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable.
inline int unsetenv(const char *name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

// A new directory named by the pattern, whose last six characters ("XXXXXX")
// are replaced.
inline char *mkdtemp(char *pattern) {
    if (_mktemp(pattern) == nullptr) {
        return nullptr;
    }
    return _mkdir(pattern) == 0 ? pattern : nullptr;
}
#endif
