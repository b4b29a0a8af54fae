// Gamepad and joystick configuration.
#pragma once

extern int use_joystick, joystick_index;
extern int joystick_x_axis, joystick_y_axis, joystick_strafe_axis;
extern int joystick_x_invert, joystick_y_invert, joystick_strafe_invert;
// Which physical button each of the game's virtual buttons is.
extern int joystick_physical_buttons[11];

void SU_AttachJoystickSettings();
