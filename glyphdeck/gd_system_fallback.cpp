// The toolkit's system operations where the program has handed it none of
// the system's own (a test of the toolkit alone on Windows): nothing here
// calls the system beyond the C library, so the wait sleeps in short slices
// and can watch no object, and there is no pixel density, browser or
// keyboard layout to ask.
#include "glyphdeck/gd_system.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// A slice short enough that input is taken without a noticeable delay.
constexpr int SLICE_MS = 10;

int sleep_wait(GD_Watched *watched, int count, int, int timeout_ms) {
    for (int i = 0; i < count; ++i) {
        watched[i].ready = 0;
    }
    const int ms = timeout_ms < 0 || timeout_ms > SLICE_MS ? SLICE_MS : timeout_ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return GD_WAIT_TIMEOUT;
}

int no_dpi() {
    return -1;
}

int no_browser(const char *) {
    return 0;
}

unsigned no_layout(int) {
    return 0;
}

// The C library's rename may refuse to replace a file (Windows' does): the
// old one is then removed first, and for a moment there is none.
int rename_over(const char *from, const char *to) {
    if (std::rename(from, to) == 0) {
        return 1;
    }
    std::remove(to);
    return std::rename(from, to) == 0 ? 1 : 0;
}

} // namespace

extern const GD_SystemOps gd_default_system_ops = {sleep_wait, no_dpi, no_browser, no_layout,
                                                   rename_over};
