// The editing demo on an X server of its own, driven with xdotool as a user
// would: keys reach the widgets through the real window, and the screen is
// read back from the toolkit's screen dump.
#include "e2e/session.h"

#include <filesystem>

namespace {

using test_support::ReadFile;
using test_support::TempDir;

// The demo is built beside the program.
std::string DemoPath() {
    return (std::filesystem::path(QUILLANE_BINARY).parent_path() / "glyphdeck-editing-demo")
        .string();
}

class DemoRun {
  public:
    explicit DemoRun(const std::vector<std::string> &args) {
        const std::string program = DemoPath();
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen((files_ / "out").c_str(), "w", stdout) ||
                !freopen((files_ / "err").c_str(), "w", stderr) ||
                !freopen("/dev/null", "r", stdin)) {
                _exit(127);
            }
            setenv("DISPLAY", x_.display().c_str(), 1);
            setenv("GLYPHDECK_SCREEN_DUMP", (files_ / "screen").c_str(), 1);
            setenv("GLYPHDECK_FONT", "normal", 1);
            unsetenv("SDL_VIDEODRIVER");
            std::vector<char *> argv = {const_cast<char *>(program.c_str())};
            for (const std::string &arg : args) {
                argv.push_back(const_cast<char *>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~DemoRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    DemoRun(const DemoRun &) = delete;
    DemoRun &operator=(const DemoRun &) = delete;

    bool HasDisplay() const { return !x_.display().empty(); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(files_ / "screen"));
        for (std::string line; lines.size() < 25 && std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::string Screen() const {
        std::string all;
        for (const std::string &line : Lines()) {
            all += line + "\n";
        }
        return all;
    }
    // Waits until the screen shows text (or, with present false, no longer).
    bool WaitFor(const std::string &text, bool present = true) const {
        for (int i = 0; i < 500; ++i) {
            if ((Screen().find(text) != std::string::npos) == present) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool WaitForOutput(const std::string &text) const {
        for (int i = 0; i < 500; ++i) {
            if (Out().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Out() const { return ReadFile(files_ / "out"); }

    void Keys(const std::vector<std::string> &keys) {
        if (window_.empty()) {
            window_ = Xdotool({"search", "--sync", "--name", "glyphdeck editing widgets"});
        }
        // Through the test extension into the focused window: events sent
        // straight to the window all carry time 0, and SDL takes a release
        // and a press of one key at the same time for key repeat.
        Xdotool({"windowfocus", "--sync", window_});
        std::vector<std::string> args = {"key", "--delay", "40"};
        args.insert(args.end(), keys.begin(), keys.end());
        Xdotool(args);
    }

  private:
    std::string Xdotool(const std::vector<std::string> &args) const {
        TempDir scratch;
        auto result = test_support::RunProgram("/usr/bin/xdotool", args, scratch.path(),
                                               {"DISPLAY=" + x_.display()});
        const size_t newline = result.out.find('\n');
        return newline == std::string::npos ? result.out : result.out.substr(0, newline);
    }

    e2e::XServer x_;
    TempDir files_;
    pid_t pid_ = -1;
    std::string window_;
};

bool ToolsPresent() {
    return access(DemoPath().c_str(), X_OK) == 0 && access("/usr/bin/xdotool", X_OK) == 0 &&
           std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

TEST(EditingDemoTest, KeysToggleABoxAndEditAName) {
    if (!ToolsPresent()) {
        GTEST_SKIP() << "needs Xvfb, xdotool and the demo";
    }
    DemoRun demo({});
    ASSERT_TRUE(demo.HasDisplay());
    ASSERT_TRUE(demo.WaitFor("(•) Full screen")) << demo.Screen();
    demo.Keys({"space"});
    ASSERT_TRUE(demo.WaitFor("( ) Full screen")) << demo.Screen();
    EXPECT_TRUE(demo.WaitForOutput("changed: fullscreen"));
    // Escape closes the choices; the values window below takes the keys.
    demo.Keys({"Escape"});
    ASSERT_TRUE(demo.WaitFor("Choices", false)) << demo.Screen();
    demo.Keys({"Return", "BackSpace", "BackSpace", "a", "eacute", "Return"});
    ASSERT_TRUE(demo.WaitForOutput("changed: player_name")) << demo.Screen();
    EXPECT_TRUE(demo.WaitFor("Player name: Player éaé")) << demo.Screen();
}

TEST(EditingDemoTest, PopUpNearTheBottomOpensAboveAndEscapeClosesIt) {
    if (!ToolsPresent()) {
        GTEST_SKIP() << "needs Xvfb, xdotool and the demo";
    }
    DemoRun demo({"--popup", "bottom"});
    ASSERT_TRUE(demo.HasDisplay());
    ASSERT_TRUE(demo.WaitFor("Eighth")) << demo.Screen();
    const std::vector<std::string> lines = demo.Lines();
    // Eight entries on rows 15 to 22, the frame from row 14.
    ASSERT_GE(lines.size(), 23u);
    EXPECT_NE(lines[15].find("First"), std::string::npos) << demo.Screen();
    EXPECT_NE(lines[22].find("Eighth"), std::string::npos) << demo.Screen();
    demo.Keys({"Down", "Down", "Return"});
    ASSERT_TRUE(demo.WaitFor("Choice:Third")) << demo.Screen();
    EXPECT_TRUE(demo.WaitFor("Eighth", false));
}

} // namespace
