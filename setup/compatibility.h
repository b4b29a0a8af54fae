// Compatibility switches: the limits of the historical game executables.
#pragma once

extern int vanilla_savegame_limit, vanilla_demo_limit;

void SU_AttachCompatibilitySettings();
// Opens the "Compatibility" window.
void SU_OpenCompatibilityPage();
