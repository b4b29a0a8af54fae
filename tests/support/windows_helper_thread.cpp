// GoogleTest's Windows build keeps a thread's own values (the traces of
// SCOPED_TRACE, the mocks' implicit sequence) with a helper thread that it
// starts at that thread's first use of one. A case run alone that uses one
// ends its process a moment later; under a heavy load the helper is then
// still being set up by Wine, and Wine's ending of it there kills the
// process with a segmentation fault after every check passed. The main
// thread's helper is therefore started here, before the first case, and
// the cases begin once it runs: a thread's start in the program calls the
// TLS callback below, which Wine does once the thread is fully set up.
#include <atomic>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

std::atomic<long> threads_started{0};

void NTAPI CountThreadStart(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) {
        threads_started.fetch_add(1);
    }
}

class HelperThreadStart : public testing::Environment {
  public:
    void SetUp() override {
        const long before = threads_started.load();
        { SCOPED_TRACE("starts GoogleTest's helper thread for this thread"); }
        // A minute at most: a helper that never starts is no reason to
        // hold the cases back.
        for (int waited = 0; threads_started.load() == before && waited < 60000; ++waited) {
            Sleep(1);
        }
    }
};

const bool registered = (testing::AddGlobalTestEnvironment(new HelperThreadStart), true);

} // namespace

// The C runtime calls the callbacks it finds between its own two markers of
// this section for every thread that starts or ends.
extern "C" __attribute__((section(".CRT$XLF"), used))
const PIMAGE_TLS_CALLBACK quillane_count_thread_start = CountThreadStart;
