#include "platform/p_terminal.h"

namespace {

// Written before the signal handlers that read them are installed.
void (*volatile release_terminal)() = nullptr;
void (*volatile retake_terminal)() = nullptr;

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
