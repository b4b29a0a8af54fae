// Keyboard configuration.
#pragma once

extern int vanilla_keyboard_mapping;

void SU_AttachKeyboardSettings();
