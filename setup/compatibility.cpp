#include "setup/compatibility.h"

#include "config/m_config.h"

int vanilla_savegame_limit = 1;
int vanilla_demo_limit = 1;

void SU_AttachCompatibilitySettings() {
    M_AttachIntVariable("vanilla_savegame_limit", &vanilla_savegame_limit);
    M_AttachIntVariable("vanilla_demo_limit", &vanilla_demo_limit);
}
