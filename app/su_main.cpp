// The setup tool's top level.
#include "app/su_main.h"

#include <cstring>

#include "app/i_system.h"
#include "app/m_argv.h"
#include "app/su_game.h"

void SU_Main() {
    int i = M_FindArg("-game", 1);
    if (i == 0)
        return;
    const char *wanted = arg_list[i + 1];
    for (const GameProfile &profile : game_profiles) {
        if (strcmp(profile.match_name, wanted) == 0) {
            SU_ApplyProfile(&profile);
            SU_StartGameSetup();
            return;
        }
    }
    I_Error("Invalid parameter - '%s'", wanted);
}
