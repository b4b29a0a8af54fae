// The toolkit's system operations on POSIX systems: poll for the wait, the X
// display for the pixel density and the keyboard layout, xdg-open for
// addresses.
#include "glyphdeck/gd_system.h"

#include "glyphdeck/gd_desktop.h"
#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <cstddef>
#include <cstdio>
#include <poll.h>
#include <vector>

namespace {

// The set handed to poll (kept, so that waiting allocates nothing).
std::vector<pollfd> poll_set;

int poll_wait(GD_Watched *watched, int count, int window_input, int timeout_ms) {
    poll_set.clear();
    if (window_input >= 0) {
        poll_set.push_back(pollfd{window_input, POLLIN, 0});
    }
    const size_t first_watched = poll_set.size();
    for (int i = 0; i < count; ++i) {
        watched[i].ready = 0;
        poll_set.push_back(pollfd{watched[i].object, POLLIN, 0});
    }
    if (poll(poll_set.data(), poll_set.size(), timeout_ms) <= 0) {
        return GD_WAIT_TIMEOUT; // timed out, or a signal: the caller looks again
    }
    int result = GD_WAIT_TIMEOUT;
    if (first_watched > 0 && poll_set[0].revents != 0) {
        result = GD_WAIT_INPUT;
    }
    for (size_t i = first_watched; i < poll_set.size(); ++i) {
        GD_Watched &w = watched[i - first_watched];
        if (poll_set[i].revents & POLLNVAL) {
            // Closed without being unwatched: it would end every wait at
            // once from now on.
            w.ready = -1;
        } else if (poll_set[i].revents != 0) {
            // Readable, or an error or hang-up to report, which its reader
            // takes in the same way.
            w.ready = 1;
            result = GD_WAIT_WATCHED;
        }
    }
    return result;
}

int open_with_desktop(const char *address) {
    GD_PlatformOpenAddress(address);
    return 1;
}

int rename_over(const char *from, const char *to) {
    return std::rename(from, to) == 0 ? 1 : 0;
}

} // namespace

extern const GD_SystemOps gd_default_system_ops = {
    poll_wait, GD_PlatformScreenDpi, open_with_desktop, GD_PlatformLayoutCharacter, rename_over,
};
