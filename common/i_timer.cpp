// The millisecond clock, on the system's monotonic clock: the same clock
// SDL's tick count reads on this platform, but without SDL, so that it runs
// the same whether SDL was started (a window) or not (a terminal), and is
// not restarted by a start of SDL.
#include "common/i_timer.h"

#include <cerrno>
#include <ctime>

namespace {

bool started = false;
uint64_t base_ms;

uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace

uint32_t I_ElapsedMs() {
    const uint64_t now = MonotonicMs();
    if (!started) {
        started = true;
        base_ms = now;
        return 0;
    }
    return static_cast<uint32_t>(now - base_ms);
}

void I_Pause(int ms) {
    timespec left{ms > 0 ? ms / 1000 : 0, ms > 0 ? (ms % 1000) * 1000000L : 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
