#include "glyphdeck/gd_loop.h"

#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_video.h"
#include "glyphdeck/gd_window.h"

#include <algorithm>
#include <vector>

namespace {

// How often an input poll is asked while the loop waits: as often as SDL's
// queue is pumped while its controller events are on.
constexpr int POLL_SLICE_MS = 10;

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

// The descriptors the wait watches beside the back end's own input, and the
// set handed to the back end (kept, so that waiting allocates nothing).
std::vector<GD_WaitObject> watched;
std::vector<GD_Watched> wait_set;

// Whether the object can be watched at all: a descriptor of -1 (or a null
// handle) stands for none.
bool watchable(GD_WaitObject object) {
#if defined(_WIN32)
    return object != nullptr;
#else
    return object >= 0;
#endif
}

// Waits once on the back end: true when the wait is over (input waiting or
// a watched descriptor ready), false when it ended for time (or early, for
// a signal or a polling slice). A descriptor found closed is dropped: it
// would end every wait at once from now on.
bool wait_once(int ms, bool watch) {
    const GD_Backend *backend = GD_CurrentBackend();
    wait_set.clear();
    if (watch) {
        for (const GD_WaitObject w : watched) {
            wait_set.push_back(GD_Watched{w, 0});
        }
    }
    const int result = backend->wait(wait_set.data(), static_cast<int>(wait_set.size()), ms);
    for (const GD_Watched &w : wait_set) {
        if (w.ready < 0) {
            GD_UnwatchDescriptor(w.object);
        }
    }
    return result != GD_WAIT_TIMEOUT;
}

// GD_WaitForInput, watching the registered descriptors only when watch is
// set. While an input poll is installed the back end is waited on in slices
// of at most POLL_SLICE_MS, the poll asked after each: what it reads (the
// controllers of a terminal, say) wakes no back end. What it takes ends the
// wait as input does.
void wait_for_input(int timeout, bool watch) {
    if (GD_CurrentBackend() == nullptr) {
        return;
    }
    timeout = GD_EffectiveTimeout(timeout);
    const uint32_t deadline = GD_Clock() + static_cast<uint32_t>(timeout);
    for (;;) {
        int slice = -1;
        if (timeout > 0) {
            const auto left = static_cast<int32_t>(deadline - GD_Clock());
            if (left <= 0) {
                return;
            }
            slice = left;
        }
        const bool polled = GD_InputPolled();
        if (polled && (slice < 0 || slice > POLL_SLICE_MS)) {
            slice = POLL_SLICE_MS;
        }
        if (wait_once(slice, watch) || (polled && GD_PollInput())) {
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
            GD_PresentDesktop();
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

void GD_WatchDescriptor(GD_WaitObject fd) {
    if (watchable(fd) && std::find(watched.begin(), watched.end(), fd) == watched.end()) {
        watched.push_back(fd);
    }
}

void GD_UnwatchDescriptor(GD_WaitObject fd) {
    watched.erase(std::remove(watched.begin(), watched.end(), fd), watched.end());
}
