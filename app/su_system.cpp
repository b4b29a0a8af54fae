#include "app/su_system.h"

#include "glyphdeck/gd_system.h"
#include "platform/p_desktop.h"

#include <vector>

namespace {

#ifdef _WIN32
// The handles and answers of the last wait (kept, so that waiting allocates
// nothing once they have grown).
std::vector<void *> wait_handles;
std::vector<int> wait_ready;

// The toolkit's wait on Windows: its watched objects are event handles, and
// the window's input is the thread's message queue.
int WaitOnWindows(GD_Watched *watched, int count, int window_input, int timeout_ms) {
    wait_handles.resize(static_cast<size_t>(count));
    wait_ready.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        wait_handles[i] = watched[i].object;
    }
    const int result = P_WaitForHandles(wait_handles.data(), wait_ready.data(), count,
                                        window_input != GD_NO_WINDOW_INPUT, timeout_ms);
    for (int i = 0; i < count; ++i) {
        watched[i].ready = wait_ready[i];
    }
    switch (result) {
    case P_WAIT_HANDLE:
        return GD_WAIT_WATCHED;
    case P_WAIT_MESSAGES:
        return GD_WAIT_INPUT;
    default:
        return GD_WAIT_TIMEOUT;
    }
}

const GD_SystemOps windows_ops = {
    WaitOnWindows, P_ScreenDpi, P_OpenAddress, P_LayoutCharacter, P_ReplaceCrtFile,
};
#endif

} // namespace

// On POSIX systems the toolkit's defaults are the system's own answers.
void SU_UseSystemOps() {
#ifdef _WIN32
    GD_SetSystemOps(&windows_ops);
#endif
}
