// Every test program keeps the setup tool's state directory (journals and
// locks of saves) in the build tree, not in the home of whoever runs the
// tests. A run of the real program gets its own (see e2e/session.h).
#include <cstdlib>

namespace {
const bool state_home_set = [] {
    setenv("XDG_STATE_HOME", QUILLANE_TEST_STATE_HOME, 1);
    return true;
}();
} // namespace
