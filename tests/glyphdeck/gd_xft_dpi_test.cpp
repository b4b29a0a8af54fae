// A desktop's scaling in the Xft.dpi resource chooses the font, over the
// density the X server reports.
#include "gd_test_support.h"
#include "support/xvfb.h"

#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Calls the parser directly, so no X server is needed. The result -1 means no usable value, which
// covers null, zero, negative and non-numeric text. Fractions round to the nearest whole number:
// 120.4 gives 120 and 96.6 gives 97. Trailing words make a value invalid, but a carriage return
// does not.
TEST(XftDpiTest, ParsesTheResourceText) {
    struct Case {
        const char *resources;
        int dpi;
    };
    const Case cases[] = {
        {nullptr, -1},
        {"", -1},
        {"Xft.dpi:\t192\n", 192},
        {"Xft.dpi: 144", 144},
        {"*background: grey\nXft.dpi:\t120.4\nXft.antialias:\t1\n", 120},
        {"  Xft.dpi :  96.6 \n", 97},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the last one counts
        {"Xft.dpix:\t192\n", -1},
        {"Xft.dpi:\t0\n", -1},
        {"Xft.dpi:\t-96\n", -1},
        {"Xft.dpi:\tlarge\n", -1},
        {"Xft.dpi:\t192 dots\n", -1},
        {"Xft.dpi\t192\n", -1},
        {"! Xft.dpi: 192\n", -1},
        {"Xft.dpi:\t192\r\n", 192},
    };
    for (const Case &c : cases) {
        // Streaming a null char pointer is undefined, so the null case prints a placeholder.
        EXPECT_EQ(GD_ParseXftDpi(c.resources), c.dpi) << (c.resources ? c.resources : "(none)");
    }
}

bool HaveTools() {
    return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1") == 0;
}

// An Xvfb server that reports 96 dpi, with `resources` on its root window.
struct Server {
    pid_t pid = -1;
    std::string display;
    explicit Server(const std::string &resources) {
        // Without -noreset the server would reset when xprop, its last client, disconnects, and
        // the property just set would be lost.
        pid = test_support::StartXvfb(
            {"-screen", "0", "1920x1080x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"},
            &display);
        if (pid < 0) {
            return;
        }
        // Empty resources leave the property unset, so that case covers a root window without one.
        if (!resources.empty()) {
            const pid_t setter = fork();
            if (setter == 0) {
                execlp("xprop", "xprop", "-display", display.c_str(), "-root", "-f",
                       "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", resources.c_str(),
                       static_cast<char *>(nullptr));
                // Reached only if exec fails; _exit keeps the forked child from running the test
                // program's exit handlers.
                _exit(127);
            }
            int status = 0;
            // Waiting here puts the property in place before a later client reads it.
            waitpid(setter, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                // An empty display tells the test that setup failed; pid stays set, so the
                // destructor still stops the server.
                display.clear();
            }
        }
    }
    ~Server() {
        if (pid > 0) {
            test_support::StopXvfb(pid);
        }
    }
};

// In a child on that display: the density and the started font's width.
int OnDisplay(const std::string &display, bool font_width) {
    // A child keeps the environment changes and SDL's state out of the test process and the next
    // case.
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("GLYPHDECK_FONT");
        if (!font_width) {
            // The exit status carries only eight bits: 192 fits, but a density of 256 would read
            // as 0.
            _exit(GD_PlatformScreenDpi());
        }
        if (GD_Start() != 1) {
            // 200 marks a failed start, distinct from the expected widths 8 and 16.
            _exit(200);
        }
        const int w = static_cast<int>(GD_CurrentFont().w);
        GD_Stop();
        _exit(w);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(XftDpiTest, AScaledDesktopGetsTheLargeFont) {
    if (!HaveTools()) {
        GTEST_SKIP() << "Xvfb or xprop is not installed";
    }
    struct Case {
        const char *resources;
        int dpi;
        int font_width;
    };
    // The font switches somewhere above 120 and at or below 144.
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192, 16},
        {"Xft.antialias:\t1\nXft.dpi:\t144\n", 144, 16},
        {"Xft.dpi:\t120\n", 120, 8},
        {"Xft.antialias:\t1\n", 96, 8}, // not set: the reported density
        {"", 96, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resources);
        Server server(c.resources);
        ASSERT_FALSE(server.display.empty());
        EXPECT_EQ(OnDisplay(server.display, false), c.dpi);
        EXPECT_EQ(OnDisplay(server.display, true), c.font_width);
    }
}

} // namespace
