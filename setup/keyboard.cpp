#include "setup/keyboard.h"

#include "config/m_config.h"

int vanilla_keyboard_mapping = 1;

void SU_AttachKeyboardSettings() {
    M_AttachIntVariable("vanilla_keyboard_mapping", &vanilla_keyboard_mapping);
}
