#include "setup/joystick.h"

#include <cstdio>

#include "config/m_config.h"

int use_joystick = 0;
int joystick_index = -1;
int joystick_x_axis = 0;
int joystick_y_axis = 1;
int joystick_strafe_axis = -1;
int joystick_x_invert = 0;
int joystick_y_invert = 0;
int joystick_strafe_invert = 0;
int joystick_physical_buttons[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

void SU_AttachJoystickSettings() {
    M_AttachIntVariable("use_joystick", &use_joystick);
    M_AttachIntVariable("joystick_index", &joystick_index);
    M_AttachIntVariable("joystick_x_axis", &joystick_x_axis);
    M_AttachIntVariable("joystick_y_axis", &joystick_y_axis);
    M_AttachIntVariable("joystick_strafe_axis", &joystick_strafe_axis);
    M_AttachIntVariable("joystick_x_invert", &joystick_x_invert);
    M_AttachIntVariable("joystick_y_invert", &joystick_y_invert);
    M_AttachIntVariable("joystick_strafe_invert", &joystick_strafe_invert);
    for (int i = 0; i < 11; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "joystick_physical_button%i", i);
        M_AttachIntVariable(name, &joystick_physical_buttons[i]);
    }
}
