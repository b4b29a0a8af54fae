// Every test program keeps the setup tool's state directory (journals and
// locks of saves) in the build tree, not in the home of whoever runs the
// tests, and each test process has one of its own: tests run side by side,
// and one test's running save must not show up in another's start-up
// restore. A run of the real program gets its own (see e2e/session.h).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {
// A test program started by another (programs saving the same files at
// once) shares its starter's directory, so that they lock the same files.
const char *inherited() {
    const char *home = getenv("XDG_STATE_HOME");
    const std::string base = QUILLANE_TEST_STATE_HOME;
    return home != nullptr && std::string(home).rfind(base + "/", 0) == 0 ? home : nullptr;
}
const pid_t owner = inherited() != nullptr ? 0 : getpid();
const std::string state_home = inherited() != nullptr
                                   ? std::string(inherited())
                                   : std::string(QUILLANE_TEST_STATE_HOME) + "/" +
                                         std::to_string(owner);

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
    setenv("XDG_STATE_HOME", state_home.c_str(), 1);
    atexit(RemoveStateHome);
    return true;
}();
} // namespace
