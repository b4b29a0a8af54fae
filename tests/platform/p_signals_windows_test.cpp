// The ending signals on Windows: the console's control events reach the
// handler the launch installs, named by their signals, and the handler in
// place before comes back when it is restored.
#include "platform/p_signals.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "support/test_support.h"

namespace {

volatile LONG received = 0;
void Record(int sig, P_SignalInfo *info, void *) {
    received = sig == info->si_signo ? sig : -1;
}
void Earlier(int, P_SignalInfo *, void *) {
    received = 1000;
}

// On a console of its own, installs the recording handler over an earlier
// one and has the console send Ctrl+C: its status is the signal the
// handler was given, 0 when none came. With args[0] "restored", the
// earlier handler is put back first, and it is what the event reaches.
// (Wine sends no Ctrl+Break to a process group, measured: the other events
// go through the same routine.)
TEST_CHILD_CASE(ReceiveCtrlC) {
    FreeConsole();
    if (!AllocConsole()) {
        return 99;
    }
    EndingActions earlier, recording;
    P_InstallEndingHandlers(Earlier, &earlier);
    P_InstallEndingHandlers(Record, &recording);
    if (args[0] == "restored") {
        P_RestoreEndingHandlers(recording);
    }
    // To every program of the console, which is this one alone.
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        return 98;
    }
    for (int i = 0; i < 500 && received == 0; ++i) {
        Sleep(10);
    }
    return received;
}

TEST(EndingSignals, CtrlCReachesTheInstalledHandlerAsSIGINT) {
    EXPECT_EQ(test_support::RunChildCase("ReceiveCtrlC", {"installed"}), SIGINT);
    EXPECT_EQ(test_support::RunChildCase("ReceiveCtrlC", {"restored"}), 1000)
        << "the handler in place before is back";
}

} // namespace
