// The signals that ask the setup tool to end (a closed terminal, Ctrl+C,
// Ctrl+\, kill), kept in one table for whatever must act on them all.
#pragma once

#include <csignal>

#ifdef _WIN32
// Windows tells a program started from a console of Ctrl+C, Ctrl+Break and
// the console's closing by console control events, which reach every
// program of the console (the game too). Each is named here by the C
// runtime's signal number for it, the closing by SIGTERM.
inline constexpr int P_ENDING_SIGNALS[] = {SIGINT, SIGBREAK, SIGTERM};
inline constexpr int P_ENDING_SIGNAL_COUNT = 3;

// What a handler is told besides the signal.
struct P_SignalInfo {
    int si_signo;
};

// The handler that was in place before P_InstallEndingHandlers.
struct EndingActions {
    void (*previous)(int, P_SignalInfo *, void *);
    bool installed[P_ENDING_SIGNAL_COUNT];
};
#else
inline constexpr int P_ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
inline constexpr int P_ENDING_SIGNAL_COUNT = 4;

using P_SignalInfo = siginfo_t;

// The actions the ending signals had before P_InstallEndingHandlers.
struct EndingActions {
    struct sigaction previous[P_ENDING_SIGNAL_COUNT];
    bool installed[P_ENDING_SIGNAL_COUNT];
};

// The set of the ending signals.
sigset_t P_EndingSignalSet();
#endif

// Installs `handler` (SA_SIGINFO) for each ending signal that is not
// ignored: a signal ignored when the program started (in the background,
// say) stays ignored. The previous actions go into `saved`. On Windows the
// handler runs on a thread the system starts for the event, while the
// program's own thread goes on; Ctrl+C ignored by whoever started the
// program never reaches it; after the console's closing the system ends
// the program once the handler returns.
void P_InstallEndingHandlers(void (*handler)(int, P_SignalInfo *, void *), EndingActions *saved);
// Puts back the actions P_InstallEndingHandlers replaced.
void P_RestoreEndingHandlers(const EndingActions &saved);

// While the program draws on a terminal: each ending signal that is not
// ignored hands the terminal back (P_ReleaseTerminal, p_terminal.h), then
// ends the program by that signal, as the signal's own default would have
// ended it. P_KeepEndingSignalsDefault puts the earlier actions back.
void P_ReleaseTerminalOnEndingSignals();
void P_KeepEndingSignalsDefault();

// Ends the program by `sig` as the signal's default action would, the
// terminal handed back first (P_ReleaseTerminal): whoever started the
// program sees the signal as the cause (on Windows the status of a program
// ended by Ctrl+C). Safe in a signal handler.
[[noreturn]] void P_EndBySignal(int sig);
