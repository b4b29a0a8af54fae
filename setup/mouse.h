// Mouse configuration.
#pragma once

extern int use_mouse, novert, grabmouse, mouse_sensitivity, mouse_threshold;
extern float mouse_acceleration;

void SU_AttachMouseSettings();
