/*
 * Swaps the handlers of the ending signals in and out and ends the process by a chosen signal.
 * Each installation records what it replaced in an EndingActions, which the matching restore
 * needs. The terminal pair keeps its own record and a flag, and its handler goes straight to
 * P_EndBySignal.
 */
#include "platform/p_signals.h"

#include <unistd.h>

#include "platform/p_terminal.h"

void P_InstallEndingHandlers(void (*handler)(int, P_SignalInfo *, void *), EndingActions *saved) {
    for (int i = 0; i < P_ENDING_SIGNAL_COUNT; ++i) {
        saved->installed[i] = false;
        sigaction(P_ENDING_SIGNALS[i], nullptr, &saved->previous[i]);
        if (saved->previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_sigaction = handler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(P_ENDING_SIGNALS[i], &action, nullptr);
        saved->installed[i] = true;
    }
}

void P_RestoreEndingHandlers(const EndingActions &saved) {
    for (int i = 0; i < P_ENDING_SIGNAL_COUNT; ++i) {
        // An ignored signal was never replaced, so it is passed over.
        if (saved.installed[i]) {
            sigaction(P_ENDING_SIGNALS[i], &saved.previous[i], nullptr);
        }
    }
}

sigset_t P_EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : P_ENDING_SIGNALS) {
        sigaddset(&set, sig);
    }
    return set;
}

namespace {

EndingActions terminal_actions;
bool terminal_handlers = false;

void ReleaseAndEnd(int sig, siginfo_t *, void *) {
    P_EndBySignal(sig);
}

} // namespace

void P_ReleaseTerminalOnEndingSignals() {
    // A second installation would record ReleaseAndEnd as the earlier action and lose the real
    // one.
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

void P_EndBySignal(int sig) {
    P_ReleaseTerminal();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // A signal is blocked while its own handler runs, so without this the raise would only leave
    // it pending.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    // Reached only if the raise returns; SIGTERM (15) then gives status 143.
    _exit(128 + sig);
}
