#include "setup/mouse.h"

#include "config/m_config.h"

int use_mouse = 1;
int novert = 0;
int grabmouse = 1;
int mouse_sensitivity = 5;
int mouse_threshold = 10;
float mouse_acceleration = 2.0f;

void SU_AttachMouseSettings() {
    M_AttachIntVariable("use_mouse", &use_mouse);
    M_AttachIntVariable("novert", &novert);
    M_AttachIntVariable("grabmouse", &grabmouse);
    M_AttachIntVariable("mouse_sensitivity", &mouse_sensitivity);
    M_AttachIntVariable("mouse_threshold", &mouse_threshold);
    M_AttachFloatVariable("mouse_acceleration", &mouse_acceleration);
}
