#include "platform/p_signals.h"

#include <windows.h>

#include "platform/p_terminal.h"

namespace {

// The handler the console control events go to; set and read as one
// pointer, since the events arrive on a thread of their own.
void (*volatile ending_handler)(int, P_SignalInfo *, void *) = nullptr;
bool routine_added = false;

int SignalOf(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return SIGINT;
    case CTRL_BREAK_EVENT:
        return SIGBREAK;
    case CTRL_CLOSE_EVENT:
        return SIGTERM;
    default:
        return 0; // logging off and shutting down reach services only
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int sig = SignalOf(event);
    void (*handler)(int, P_SignalInfo *, void *) = ending_handler;
    if (sig == 0 || handler == nullptr) {
        return FALSE; // the next routine, at last the system's: the end
    }
    P_SignalInfo info{sig};
    handler(sig, &info, nullptr);
    return TRUE;
}

EndingActions terminal_actions;
bool terminal_handlers = false;

void ReleaseAndEnd(int sig, P_SignalInfo *, void *) {
    P_EndBySignal(sig);
}

} // namespace

void P_InstallEndingHandlers(void (*handler)(int, P_SignalInfo *, void *), EndingActions *saved) {
    saved->previous = ending_handler;
    // One routine serves every handler; it is added once, for a program of
    // a console (a program without one is sent no events).
    if (!routine_added) {
        routine_added = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    }
    for (bool &installed : saved->installed) {
        installed = routine_added;
    }
    if (routine_added) {
        ending_handler = handler;
    }
}

void P_RestoreEndingHandlers(const EndingActions &saved) {
    if (saved.installed[0]) {
        ending_handler = saved.previous;
    }
}

void P_ReleaseTerminalOnEndingSignals() {
    if (terminal_handlers) {
        return;
    }
    P_InstallEndingHandlers(ReleaseAndEnd, &terminal_actions);
    terminal_handlers = true;
}

void P_KeepEndingSignalsDefault() {
    if (!terminal_handlers) {
        return;
    }
    P_RestoreEndingHandlers(terminal_actions);
    terminal_handlers = false;
}

void P_EndBySignal(int) {
    P_ReleaseTerminal();
    // The status Windows gives a console program that Ctrl+C ended.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
