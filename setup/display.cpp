#include "setup/display.h"

#include <cstdlib>

#include "common/d_game.h"
#include "common/m_misc.h"
#include "config/m_config.h"
#include "platform/p_version.h"

int autoadjust_video_settings = 1;
int aspect_ratio_correct = 1;
int fullscreen = 1;
int screen_width = 320;
int screen_height = 200;
int screen_bpp = 0;
int startup_delay = 1000;
char *video_driver = M_DupString("");
char *window_position = M_DupString("");
int usegamma = 0;
int png_screenshots = 0;
int show_envorl = 1;
int show_diskicon = 1;
int graphical_startup = 1;

void SU_AttachDisplaySettings() {
    M_AttachIntVariable("autoadjust_video_settings", &autoadjust_video_settings);
    M_AttachIntVariable("aspect_ratio_correct", &aspect_ratio_correct);
    M_AttachIntVariable("fullscreen", &fullscreen);
    M_AttachIntVariable("screen_width", &screen_width);
    M_AttachIntVariable("screen_height", &screen_height);
    M_AttachIntVariable("screen_bpp", &screen_bpp);
    M_AttachIntVariable("startup_delay", &startup_delay);
    M_AttachStringVariable("video_driver", &video_driver);
    M_AttachStringVariable("window_position", &window_position);
    M_AttachIntVariable("usegamma", &usegamma);
    M_AttachIntVariable("png_screenshots", &png_screenshots);

    if (current_family != tamsk)
        M_AttachIntVariable("show_envorl", &show_envorl);
    if (current_family == vorl || current_family == orvene)
        M_AttachIntVariable("show_diskicon", &show_diskicon);
    if (current_family != vorl)
        M_AttachIntVariable("graphical_startup", &graphical_startup);

    if (P_PrefersTrueColour())
        screen_bpp = 32;
}

int SU_SetVideoDriver() {
    static bool checked = false;
    static bool user_chose = false;
    if (!checked) {
        checked = true;
        user_chose = getenv("SDL_VIDEODRIVER") != nullptr;
    }
    if (user_chose || video_driver == nullptr || video_driver[0] == '\0')
        return 0;
    setenv("SDL_VIDEODRIVER", video_driver, 1);
    return 1;
}
