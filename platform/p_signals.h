// The signals that ask the setup tool to end (a closed terminal, Ctrl+C,
// Ctrl+\, kill), kept in one table for whatever must act on them all.
#pragma once

#include <csignal>

inline constexpr int P_ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
inline constexpr int P_ENDING_SIGNAL_COUNT = 4;

// The actions the ending signals had before P_InstallEndingHandlers.
struct EndingActions {
    struct sigaction previous[P_ENDING_SIGNAL_COUNT];
    bool installed[P_ENDING_SIGNAL_COUNT];
};

// Installs `handler` (SA_SIGINFO) for each ending signal that is not
// ignored: a signal ignored when the program started (in the background,
// say) stays ignored. The previous actions go into `saved`.
void P_InstallEndingHandlers(void (*handler)(int, siginfo_t *, void *), EndingActions *saved);
// Puts back the actions P_InstallEndingHandlers replaced.
void P_RestoreEndingHandlers(const EndingActions &saved);
// The set of the ending signals.
sigset_t P_EndingSignalSet();

// While the program draws on a terminal: each ending signal that is not
// ignored hands the terminal back (P_ReleaseTerminal, p_terminal.h), then
// ends the program by that signal, as the signal's own default would have
// ended it. P_KeepEndingSignalsDefault puts the earlier actions back.
void P_ReleaseTerminalOnEndingSignals();
void P_KeepEndingSignalsDefault();

// Ends the program by `sig` as the signal's default action would, the
// terminal handed back first (P_ReleaseTerminal): whoever started the
// program sees the signal as the cause. Safe in a signal handler.
[[noreturn]] void P_EndBySignal(int sig);
