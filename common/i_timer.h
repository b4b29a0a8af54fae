// The millisecond clock.
#pragma once

#include <cstdint>

// Milliseconds since the first call, which returns 0.
uint32_t I_ElapsedMs();
// Sleeps for `ms` milliseconds.
void I_Pause(int ms);
