// Fatal errors.
#include "common/i_system.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common/m_argv.h"
#include "common/m_misc.h"
#include "platform/p_dialog.h"
#include "platform/p_terminal.h"

namespace {
bool already_quitting = false;
}

void I_Error(const char *format, ...) {
    if (already_quitting) {
        fputs("Warning: recursive call to I_Error detected.\n", stderr);
        exit(-1);
    }
    already_quitting = true;

    // A terminal drawn on shows the message only once it is back in its
    // own modes: written on the alternate screen, it would vanish with it.
    P_ReleaseTerminal();
    // What was printed before comes before the message in a log of both.
    fflush(stdout);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputs("\n\n", stderr);
    fflush(stderr);

    char message[512] = {};
    va_start(args, format);
    M_FormatBoundedV(message, sizeof(message), format, args);
    va_end(args);

    if (!M_HasArg("-nogui")) {
        P_ShowErrorBox(message);
    }

    SDL_Quit();
    exit(-1);
}
