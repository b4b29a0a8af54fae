// The setup tool's top level.
#include "app/su_main.h"

#include <cstdio>
#include <cstdlib>

#include "app/su_game.h"
#include "app/su_icon.h"
#include "app/su_system.h"
#include "common/m_misc.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"
#include "multiplayer/mp_options.h"
#include "platform/p_environment.h"
#include "platform/p_joystick_polled.h"
#include "platform/p_signals.h"
#include "platform/p_terminal.h"
#include "setup/display.h"

void SU_Main() {
    // A bad "-port" ends start-up before any window opens.
    MP_InitOptions();
    SU_ChooseGame(SU_StartGameSetup);
    SU_InitGui();
    GD_RunLoop();
}

void SU_InitGui() {
    SU_UseSystemOps();
#ifndef _WIN32
    // The Windows build has no terminal back end: asked for it there, the
    // toolkit says so and opens its window.
    GD_OfferTerminalBackend(&gd_term_backend);
#endif
    const int configured = SU_SetVideoDriver();
    int started = GD_Start();
    // A configuration written on another system may name a driver that
    // does not exist here; that must not keep the user out.
    if (!started && configured) {
        fprintf(stderr,
                "The configured video driver \"%s\" could not start; starting without it.\n",
                video_driver);
        GD_Stop();
        P_UnsetEnvironment("SDL_VIDEODRIVER");
        started = GD_Start();
    }
    if (!started) {
        if (const char *why = GD_StartFailureReason()) {
            fputs(why, stderr);
        }
        fputs("Failed to initialize GUI\n", stderr);
        if (const char *hint = GD_StartFailureHint()) {
            fputs(hint, stderr);
        }
        exit(-1);
    }
    SU_HandOverTerminalWhenLeaving();
    // SDL queues no controller events without its video: in a terminal the
    // gamepad pages' presses come from polls.
    if (GD_TermRunning()) {
        P_UsePolledJoysticks(nullptr);
    }
    SU_SetWindowIcon();
    SU_UpdateTitle();
}

void SU_HandOverTerminalWhenLeaving() {
    if (!GD_TermRunning()) {
        return;
    }
    // The game, a fatal error's message and an ending signal each find the
    // terminal as the user had it; Ctrl+C ends the program as before, by
    // SIGINT, only with the terminal put back first.
    P_SetTerminalHandover(GD_TermHandOver, GD_TermTakeBack);
    P_ReleaseTerminalOnEndingSignals();
}

void SU_UpdateTitle() {
    char *title =
        M_StringJoin("Quillane ", SU_FamilyTitle(), " Setup ver ", QUILLANE_VERSION, nullptr);
    GD_SetScreenTitle(title);
    free(title);
}
