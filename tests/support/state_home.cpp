// Every test program keeps the setup tool's state directory (journals and
// locks of saves) in the build tree, not in the home of whoever runs the
// tests, and each test process has one of its own: tests run side by side,
// and one test's running save must not show up in another's start-up
// restore. A run of the real program gets its own (see e2e/session.h).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/p_state.h"
#include "support/test_support.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
using pid_t = int;
#endif

namespace {
// Where the test processes' directories lie: the build tree, or on Windows
// the user's temporary directory (the build tree's path is a POSIX one).
#ifdef _WIN32
const std::string base = (std::filesystem::temp_directory_path() / "quillane-test-state").string();
const std::string separator = "\\";
#else
const std::string base = QUILLANE_TEST_STATE_HOME;
const std::string separator = "/";
#endif

// A test program started by another (programs saving the same files at
// once, a child case) shares its starter's directory, so that they lock
// the same files.
const char *inherited() {
    const char *home = getenv("XDG_STATE_HOME");
    return home != nullptr && std::string(home).rfind(base + separator, 0) == 0 ? home : nullptr;
}
const pid_t owner = inherited() != nullptr ? 0 : getpid();
const std::string state_home =
    inherited() != nullptr ? std::string(inherited()) : base + separator + std::to_string(owner);

// Only the process that made the directory removes it: a forked child
// that exits normally must not take it from its parent.
void RemoveStateHome() {
    if (getpid() == owner) {
        std::error_code ignored;
        std::filesystem::remove_all(state_home, ignored);
    }
}

const bool state_home_set = [] {
    // Made here: the program makes only the last step of XDG_STATE_HOME.
    std::error_code ignored;
    std::filesystem::create_directories(state_home, ignored);
    // The variable tells programs this one starts where the directory is;
    // on Windows, where the program does not read it, it is handed over.
    test_support::SetEnv("XDG_STATE_HOME", state_home.c_str());
#ifdef _WIN32
    P_SetStateDirectoryBase(state_home);
#endif
    atexit(RemoveStateHome);
    return true;
}();
} // namespace
