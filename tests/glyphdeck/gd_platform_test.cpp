// The platform hooks against the real thing: a fake xdg-open found through
// PATH, and Xvfb servers of a chosen pixel density.
#include "gd_test_support.h"
#include "support/xvfb.h"

#include "glyphdeck/sdl/gd_sdl_platform.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteScript(const std::string &path, const std::string &body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/gd-platform-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

TEST(HelpPageTest, OpensTheAddressWithoutWaitingForTheBrowser) {
    TempDir dir;
    // The fake browser waits until the test says go, so the call returning
    // at all shows that nobody waited for it; it gives up after 20 s.
    WriteScript(dir.path + "/xdg-open",
                "n=0\n"
                "while [ ! -e '" +
                    dir.path +
                    "/go' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n"
                    "printf '%s|' \"$#\" \"$@\" > '" +
                    dir.path +
                    "/args.tmp'\n"
                    "mv '" +
                    dir.path + "/args.tmp' '" + dir.path + "/args'\n");
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path + ":" + old_path).c_str(), 1);

    ASSERT_EQ(GD_Start(), 1);
    Window *w = GD_OpenWindow(nullptr);
    const char *address = "https://example.invalid/help page;$(touch x)";
    GD_SetHelpPage(w, address);
    gdtest::PushKey(SDLK_F1, 0);
    GD_RouteInput(); // F1 reaches the desktop, which opens the page
    setenv("PATH", old_path.c_str(), 1);

    // Only the opener's parent, already gone, was ever our child.
    int status;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    std::ofstream(dir.path + "/go") << "";
    std::string args;
    for (int i = 0; i < 400 && args.empty(); ++i) {
        usleep(50000);
        args = ReadFile(dir.path + "/args");
    }
    EXPECT_EQ(args, std::string("1|") + address + "|");
    EXPECT_NE(access((dir.path + "/x").c_str(), F_OK), 0);

    // A window without a help page opens nothing.
    std::remove((dir.path + "/args").c_str());
    GD_SetHelpPage(w, nullptr);
    GD_OpenHelpPage(w);
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    gdtest::CloseAllWindows();
    GD_Stop();
}

using test_support::HaveXvfb;
using test_support::StopXvfb;

// Starts an Xvfb server of the given density; returns its pid and display.
pid_t StartXvfb(int dpi, std::string *display) {
    return test_support::StartXvfb({"-screen", "0", "1920x1080x24", "-dpi", std::to_string(dpi),
                                    "-nolisten", "tcp", "-noreset"},
                                   display);
}

// Runs fn in a child process with the X display and driver set, so that the
// test program's own environment and SDL state stay as they are.
int RunOnDisplay(const std::string &display, int (*fn)()) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("GLYPHDECK_FONT");
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int StartedFontWidth() {
    if (GD_Start() != 1) {
        fprintf(stderr, "GD_Start: %s\n", SDL_GetError());
        return 200;
    }
    const int w = static_cast<int>(GD_CurrentFont().w);
    GD_Stop();
    return w;
}

TEST(ScreenDensityTest, DenseScreenGetsTheLargeFont) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    struct Case {
        int dpi;
        int font_width;
    } cases[] = {{144, 16}, {143, 8}, {96, 8}};
    for (const Case &c : cases) {
        std::string display;
        const pid_t server = StartXvfb(c.dpi, &display);
        ASSERT_GT(server, 0);
        EXPECT_EQ(RunOnDisplay(display, [] { return GD_PlatformScreenDpi(); }), c.dpi);
        EXPECT_EQ(RunOnDisplay(display, StartedFontWidth), c.font_width) << c.dpi;
        StopXvfb(server);
    }
}

TEST(ScreenDensityTest, NoDisplayMeansNoDensity) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", ":nonexistent.0", 1);
        _exit(GD_PlatformScreenDpi() == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The back-end choice's question: a running server's display opens; one no
// server has, an empty name and none do not.
TEST(DisplayProbeTest, OpensOnlyARunningServersDisplay) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    std::string display;
    const pid_t server = StartXvfb(96, &display);
    ASSERT_GT(server, 0);
    auto opens = [] { return GD_PlatformDisplayOpens() ? 1 : 0; };
    EXPECT_EQ(RunOnDisplay(display, opens), 1);
    EXPECT_EQ(RunOnDisplay(":65000", opens), 0);
    EXPECT_EQ(RunOnDisplay("", opens), 0);
    StopXvfb(server);
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        _exit(GD_PlatformDisplayOpens() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// On a real display an idle wait blocks on the display connection instead
// of polling; a key sent by xdotool ends it.
int IdleWaitBlocks() {
    if (GD_Start() != 1) {
        return 10;
    }
    GD_SetScreenTitle("gd idle wait");
    GD_PresentScreen();
    // Switches Num Lock on (SDL then reports it as held), then types an x
    // into the window every 0.3 s until stopped.
    const pid_t typist = fork();
    if (typist == 0) {
        execlp("sh", "sh", "-c",
               "sleep 0.3; xdotool search --name 'gd idle wait' key --window %1 Num_Lock; "
               "for i in $(seq 60); do sleep 0.3; "
               "xdotool search --name 'gd idle wait' key --window %1 x >/dev/null 2>&1; done; "
               "kill -9 $PPID", // no key got through: end the waiting test

               static_cast<char *>(nullptr));
        _exit(127);
    }
    // Waits until a key ends a wait that blocked; the window's own first
    // events (mapping, exposure, focus) may end earlier waits.
    const uint64_t polled_before = GD_GetWaitStats().polling_waits;
    int result = 13;
    for (int pass = 0; pass < 200; ++pass) {
        const uint64_t blocked_before = GD_GetWaitStats().blocking_waits;
        GD_WaitForInput(0);
        if (GD_GetWaitStats().polling_waits != polled_before) {
            result = 12; // it polled instead of blocking
            break;
        }
        bool typed = false;
        for (int code; (code = GD_NextInput()) != -1;) {
            typed = typed || code == 'x';
        }
        if (typed && GD_GetWaitStats().blocking_waits > blocked_before) {
            result = 0;
            break;
        }
    }
    kill(typist, SIGKILL);
    waitpid(typist, nullptr, 0);
    GD_Stop();
    return result;
}

TEST(IdleWaitTest, BlocksOnTheDisplayConnection) {
    if (!HaveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    std::string display;
    const pid_t server = StartXvfb(96, &display);
    ASSERT_GT(server, 0);
    EXPECT_EQ(RunOnDisplay(display, IdleWaitBlocks), 0);
    StopXvfb(server);
}

} // namespace
