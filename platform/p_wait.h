// What a main loop's wait can watch beside its own input.
#pragma once

// A descriptor on POSIX systems, an event handle on Windows (both are what
// the toolkit's wait takes). P_NO_WAIT_OBJECT stands for none.
#if defined(_WIN32)
using P_WaitObject = void *;
inline constexpr P_WaitObject P_NO_WAIT_OBJECT = nullptr;
#else
using P_WaitObject = int;
inline constexpr P_WaitObject P_NO_WAIT_OBJECT = -1;
#endif
