/*
 * Holds two switches, both on by default, and hands the same variables to the configuration under
 * their names and to the page's check boxes, so both sides work on one value without copying.
 */
#include "setup/compatibility.h"

#include "common/su_help.h"
#include "config/m_config.h"
#include "glyphdeck/gd_checkbox.h"
#include "glyphdeck/gd_window.h"

int vanilla_savegame_limit = 1;
int vanilla_demo_limit = 1;

void SU_AttachCompatibilitySettings() {
    M_AttachIntVariable("vanilla_savegame_limit", &vanilla_savegame_limit);
    M_AttachIntVariable("vanilla_demo_limit", &vanilla_demo_limit);
}

void SU_OpenCompatibilityPage() {
    Window *window = GD_OpenWindow("Compatibility");
    GD_SetHelpPage(window, SU_HelpAddress("setup-compat"));
    GD_Append(window, GD_MakeCheckBox("Vanilla savegame limit", &vanilla_savegame_limit));
    GD_Append(window, GD_MakeCheckBox("Vanilla demo limit", &vanilla_demo_limit));
}
