#include "glyphdeck/gd_loop.h"

#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_platform.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_window.h"

#include <SDL.h>

#include <algorithm>
#include <poll.h>
#include <vector>

namespace {

int loop_running = 0;
GD_TickerCallback ticker = nullptr;
void *ticker_data = nullptr;
int ticker_period = 0;
// What the periodic callback said during its last run: that it changed
// nothing shown, and in how many milliseconds it next needs to run (-1: it
// did not say, so its period holds).
bool tick_unchanged = false;
int tick_run_in = -1;
// Whether the desktop must be drawn again before the next wait: set by every
// event taken from SDL's queue (GD_InputArrived) and by every run of the
// periodic callback that did not say it changed nothing.
bool paint_due = true;

// The descriptors the wait watches beside the display connection, and the
// set handed to poll (kept, so that waiting allocates nothing).
std::vector<int> watched;
std::vector<pollfd> poll_set;

WaitStats wait_stats{};

bool event_waiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// Things SDL only notices while its queue is pumped: its own key repeat
// while a key is held, and joystick events while they are enabled.
// SDL reports Num Lock and Caps Lock as held while they are switched on, and
// repeats neither, so they do not count.
bool needs_polling() {
    int count = 0;
    const Uint8 *keys = SDL_GetKeyState(&count);
    for (int i = 0; keys != nullptr && i < count; ++i) {
        if (keys[i] && i != SDLK_NUMLOCK && i != SDLK_CAPSLOCK && i != SDLK_SCROLLOCK) {
            return true;
        }
    }
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0 &&
           SDL_JoystickEventState(SDL_QUERY) == SDL_ENABLE;
}

// Sleeps until the display connection or, when watch is set, one of the
// watched descriptors has data, or at most ms milliseconds (ms < 0: no
// limit); while SDL has to be pumped (see needs_polling) at most one slice of
// 10 ms. The caller has just pumped SDL's queue empty, so the display library
// holds no unread events and the descriptor tells the truth. Returns true
// when a watched descriptor is readable (or has an error or hang-up to
// report, which its reader takes in the same way).
bool wait_for_display(int ms, bool watch) {
    constexpr int poll_interval = 10;
    const int fd = GD_PlatformDisplayFd();
    int limit = ms;
    if (fd < 0 || needs_polling()) {
        ++wait_stats.polling_waits;
        limit = (ms < 0 || ms > poll_interval) ? poll_interval : ms;
    } else {
        ++wait_stats.blocking_waits;
    }
    poll_set.clear();
    if (fd >= 0) {
        poll_set.push_back(pollfd{fd, POLLIN, 0});
    }
    const size_t first_watched = poll_set.size();
    if (watch) {
        for (const int w : watched) {
            poll_set.push_back(pollfd{w, POLLIN, 0});
        }
    }
    if (poll_set.empty()) {
        SDL_Delay(static_cast<Uint32>(limit));
        return false;
    }
    if (poll(poll_set.data(), poll_set.size(), limit) <= 0) {
        return false; // timed out, or a signal: the caller looks again
    }
    bool readable = false;
    for (size_t i = first_watched; i < poll_set.size(); ++i) {
        if (poll_set[i].revents & POLLNVAL) {
            // Closed without being unwatched: it would end every wait at
            // once from now on.
            GD_UnwatchDescriptor(poll_set[i].fd);
        } else if (poll_set[i].revents != 0) {
            readable = true;
        }
    }
    if (readable) {
        ++wait_stats.descriptor_wakes;
    }
    return readable;
}

// GD_WaitForInput, watching the registered descriptors only when watch is
// set.
void wait_for_input(int timeout, bool watch) {
    timeout = GD_EffectiveTimeout(timeout);
    if (timeout <= 0) {
        while (!event_waiting()) {
            if (wait_for_display(-1, watch)) {
                return;
            }
        }
        return;
    }
    const uint32_t deadline = GD_Clock() + static_cast<uint32_t>(timeout);
    while (!event_waiting()) {
        const auto left = static_cast<int32_t>(deadline - GD_Clock());
        if (left <= 0) {
            return;
        }
        if (wait_for_display(left, watch)) {
            return;
        }
    }
}

// The main loop's wait before the periodic callback's next run: its period,
// or the earlier time it asked for.
void wait_for_ticker() {
    const int requested = tick_run_in;
    if (requested < 0) {
        wait_for_input(ticker_period, true);
        return;
    }
    if (requested == 0) {
        return; // it has work waiting: no wait at all
    }
    const bool bounded = ticker_period > 0 && ticker_period < requested;
    wait_for_input(bounded ? ticker_period : requested, true);
}

} // namespace

int GD_EffectiveTimeout(int timeout) {
    if (GD_ScreenBlinks()) {
        const int to_boundary = 250 - static_cast<int>(GD_Clock() % 250);
        if (timeout == 0 || timeout > to_boundary) {
            timeout = to_boundary + 1;
        }
    }
    return timeout;
}

const WaitStats &GD_GetWaitStats() {
    return wait_stats;
}

void GD_WaitForInput(int timeout) {
    wait_for_input(timeout, true);
}

void GD_RouteInput() {
    for (;;) {
        const int code = GD_NextInput();
        if (code <= 0) {
            return;
        }
        Window *top = GD_TopWindow();
        if (top == nullptr) {
            continue;
        }
        if (!GD_WindowInput(top, code)) {
            GD_DesktopInput(code);
        }
    }
}

void GD_RunLoop() {
    loop_running = 1;
    paint_due = true;
    GD_RouteInput();
    while (GD_TopWindow() != nullptr) {
        // The desktop is drawn only after input or a change; otherwise the
        // screen is only presented, which costs one comparison when nothing
        // changed and shows a new blink phase or a lost window again.
        const bool arrived = GD_InputArrived();
        if (paint_due || arrived) {
            paint_due = false;
            GD_PaintDesktop();
        } else {
            GD_PresentScreen();
        }
        if (ticker != nullptr) {
            wait_for_ticker();
            tick_unchanged = false;
            tick_run_in = -1;
            ticker(ticker_data);
            if (!tick_unchanged) {
                paint_due = true;
            }
        } else {
            // Nobody would read a watched descriptor now.
            wait_for_input(0, false);
        }
        if (!loop_running) {
            return;
        }
        GD_RouteInput();
    }
    loop_running = 0;
}

void GD_LeaveLoop() {
    loop_running = 0;
}

void GD_SetTicker(GD_TickerCallback callback, void *data, int period) {
    ticker = callback;
    ticker_data = callback != nullptr ? data : nullptr;
    ticker_period = callback != nullptr ? period : 0;
    tick_unchanged = false;
    tick_run_in = -1;
}

void GD_TickerUnchanged() {
    tick_unchanged = true;
}

void GD_TickerRunIn(int ms) {
    tick_run_in = ms < 0 ? 0 : ms;
}

void GD_WatchDescriptor(int fd) {
    if (fd >= 0 && std::find(watched.begin(), watched.end(), fd) == watched.end()) {
        watched.push_back(fd);
    }
}

void GD_UnwatchDescriptor(int fd) {
    watched.erase(std::remove(watched.begin(), watched.end(), fd), watched.end());
}
