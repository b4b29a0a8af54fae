#include "platform/p_terminal.h"

#include <csignal>
#include <unistd.h>

#include "platform/p_signals.h"

namespace {

// Written before the handlers that read them are installed.
void (*volatile release_terminal)() = nullptr;
void (*volatile retake_terminal)() = nullptr;

EndingActions saved_actions;
bool handlers_installed = false;

// The terminal is handed back first, then the signal's default action ends
// the program, so that whoever started it sees the signal as the cause.
void ReleaseAndEnd(int sig, siginfo_t *, void *) {
    P_ReleaseTerminal();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

} // namespace

void P_SetTerminalHandover(void (*release)(), void (*retake)()) {
    release_terminal = release;
    retake_terminal = retake;
}

void P_ReleaseTerminal() {
    if (void (*release)() = release_terminal) {
        release();
    }
}

void P_RetakeTerminal() {
    if (void (*retake)() = retake_terminal) {
        retake();
    }
}

void P_ReleaseTerminalOnEndingSignals() {
    if (handlers_installed) {
        return;
    }
    P_InstallEndingHandlers(ReleaseAndEnd, &saved_actions);
    handlers_installed = true;
}

void P_KeepEndingSignalsDefault() {
    if (!handlers_installed) {
        return;
    }
    P_RestoreEndingHandlers(saved_actions);
    handlers_installed = false;
}
