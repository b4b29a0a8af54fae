// The character a key's place carries in the keyboard layout, read from a
// real X server whose keyboard has two layouts.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "glyphdeck/sdl/gd_sdl_platform.h"
#include "support/xvfb.h"

namespace {

bool HaveTools() {
    return test_support::HaveXvfb() && std::system("command -v setxkbmap >/dev/null 2>&1") == 0;
}

// Locks the display's keyboard to layout group `group`, as a layout switch
// does.
bool LockGroup(const std::string &display, int group) {
    Display *x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    const bool locked = XkbLockGroup(x, XkbUseCoreKbd, static_cast<unsigned>(group)) == True;
    XSync(x, False);
    XCloseDisplay(x);
    return locked;
}

// In a child with an SDL window on the display: the character at the US
// "]" place (scan code 27), or 255 when SDL could not start.
int CharacterAtRightBracket(const std::string &display) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_SetVideoMode(64, 64, 0, 0) == nullptr) {
            _exit(255);
        }
        const unsigned c = GD_PlatformLayoutCharacter(27);
        SDL_Quit();
        _exit(c < 255 ? static_cast<int>(c) : 254);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LayoutCharacter, IsThatOfTheLayoutInUseNotOnlyTheFirst) {
    if (!HaveTools()) {
        GTEST_SKIP() << "Xvfb or setxkbmap is not installed";
    }
    std::string display;
    const pid_t server = test_support::StartXvfb({"-nolisten", "tcp", "-noreset"}, &display);
    ASSERT_GT(server, 0);
    const std::string command = "setxkbmap -display " + display + " -layout us,de";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(CharacterAtRightBracket(display), ']');
    ASSERT_TRUE(LockGroup(display, 1));
    EXPECT_EQ(CharacterAtRightBracket(display), '+');
    ASSERT_TRUE(LockGroup(display, 0));
    EXPECT_EQ(CharacterAtRightBracket(display), ']');
    test_support::StopXvfb(server);
}

} // namespace
