// The millisecond clock, on SDL's tick count.
#include "common/i_timer.h"

#include <SDL.h>

namespace {

bool started = false;
uint32_t base_ticks;
uint32_t last_ticks;

} // namespace

uint32_t I_ElapsedMs() {
    const uint32_t now = SDL_GetTicks();
    if (!started) {
        started = true;
        base_ticks = now;
        last_ticks = now;
        return 0;
    }
    // SDL counts from an arbitrary point until SDL_Init, which restarts the
    // count at 0. A reading below the last one means the count restarted:
    // the clock carries on from the last reading instead of jumping by
    // almost 2^32.
    if (now < last_ticks)
        base_ticks = now - (last_ticks - base_ticks);
    last_ticks = now;
    return now - base_ticks;
}

void I_Pause(int ms) {
    SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0);
}
