// Display configuration: the video settings of the chosen game.
#pragma once

extern int autoadjust_video_settings, aspect_ratio_correct, fullscreen;
extern int screen_width, screen_height, screen_bpp, startup_delay;
extern char *video_driver, *window_position;
extern int usegamma, png_screenshots, show_envorl, show_diskicon, graphical_startup;

// Binds the display variables of the chosen game and sets the default depth.
void SU_AttachDisplaySettings();
// Hands "video_driver" to SDL through the environment, unless the user's
// environment already named a driver when this first ran. Gives 1 when it
// put the setting there, 0 otherwise.
int SU_SetVideoDriver();
