// Display configuration: the video settings of the chosen game.
#pragma once

#include <vector>

extern int autoadjust_video_settings, aspect_ratio_correct, fullscreen;
extern int screen_width, screen_height, screen_bpp, startup_delay;
extern char *video_driver, *window_position;
extern int usegamma, png_screenshots, show_envorl, show_diskicon, graphical_startup;

// Binds the display variables of the chosen game and sets the default depth.
void SU_AttachDisplaySettings();
// Hands "video_driver" to SDL through the environment, unless the user's
// environment already named a driver when this first ran, or the setting
// names a driver that shows no window here. Gives 1 when it put the setting
// there, 0 otherwise.
int SU_SetVideoDriver();
// Whether a video driver name (any case) is one that shows this tool a
// window: x11, and wayland where SDL has it.
bool SU_DriverShowsAWindow(const char *name, bool sdl_has_wayland);

// Opens the "Display Configuration" window. In a terminal (the toolkit's
// terminal back end runs) it lists the window sizes only, asks no display
// for its modes and stores nothing on its own.
void SU_OpenDisplayPage();

// Where the page learns which colour depths and full-screen modes the
// machine offers: SDL by default, something else in tests.
struct ScreenMode {
    int w, h;
};
enum class ModeAnswer { None, Any, Modes };
struct ModeSource {
    // The full-screen modes of a depth, largest first as SDL gives them;
    // Any when every size is possible, None when the depth is refused.
    ModeAnswer (*list_modes)(int bpp, std::vector<ScreenMode> *modes);
    // Bits per pixel of the current video format.
    int (*current_bpp)();
};
// Replaces the mode source; none restores SDL's.
void SU_SetModeSource(const ModeSource *source);

// Whether a full-screen mode is offered: 320x200, 640x400, 320x240 without
// aspect correction, or anything at least 640x480.
bool SU_FullScreenModeOffered(int w, int h, int aspect_correct);
// Columns of the mode table for n offered modes.
int SU_ModeColumns(int n);
// Top row of the display window for `rows` rows of modes and `depths`
// supported depths.
int SU_DisplayWindowTop(int rows, int depths);
