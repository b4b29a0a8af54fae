// The program started from a shell in a terminal (tmux): every way out
// leaves the terminal as the shell needs it, and a game it launches gets a
// usable terminal.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/terminal_session.h"

using e2e::TerminalSession;
using test_support::Exists;
using test_support::ReadFile;

namespace {

// The check itself: a program that leaves the terminal raw and on the
// alternate screen is seen to.
TEST(TerminalHarness, SeesATerminalLeftBroken) {
    TerminalSession::Options options;
    options.with_game = false;
    TerminalSession s(options);
    test_support::WriteFile(s.bin() / "breaks-it",
                            "#!/bin/sh\nprintf '\\033[?1049h'\nstty raw -echo\nexit 0\n");
    chmod((s.bin() / "breaks-it").c_str(), 0755);
    s.SetEnv("PROGRAM=" + (s.bin() / "breaks-it"));
    s.Start();
    EXPECT_EQ(s.Wait(), 0);
    const e2e::TerminalState left = s.Left();
    EXPECT_TRUE(left.alternate_screen);
    EXPECT_FALSE(left.Has("icanon")) << left.stty;
    EXPECT_FALSE(left.Has("echo")) << left.stty;
    EXPECT_TRUE(left.Has("-echo")) << left.stty;
    EXPECT_FALSE(left.Sane());
}

// A session whose program draws in a window of its own X server, or, with
// no display, in the terminal itself.
TerminalSession::Options Drawn(bool display) {
    TerminalSession::Options options;
    options.display = display;
    return options;
}

const char *Where(bool display) {
    return display ? "in a window" : "in the terminal";
}

// Every way out but Ctrl+Z, with the program in a window started from a
// terminal and drawn in the terminal itself: quitting from the main menu's
// dialog, the ending signals and Ctrl+C typed in the pane each end it with
// its status, the terminal as the shell needs it and nothing saved.
TEST(TerminalWaysOut, EachLeavesTheTerminalSane) {
    enum class Way { Quit, Signal, CtrlC };
    struct Case {
        const char *what;
        Way way;
        int sig; // sent, for Way::Signal
        int status;
    };
    const Case cases[] = {
        {"quit", Way::Quit, 0, 0},
        {"SIGTERM", Way::Signal, SIGTERM, 128 + SIGTERM},
        {"SIGHUP", Way::Signal, SIGHUP, 128 + SIGHUP},
        {"SIGINT", Way::Signal, SIGINT, 128 + SIGINT},
        {"Ctrl+C", Way::CtrlC, 0, 128 + SIGINT},
    };
    for (bool display : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + Where(display));
            TerminalSession s(Drawn(display));
            s.Start({"-game", "vorl"});
            ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
            if (!display) {
                ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
                EXPECT_TRUE(s.AlternateScreen());
            }
            switch (c.way) {
            case Way::Quit:
                s.UserKeys({"Escape"});
                ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
                if (!display) {
                    ASSERT_TRUE(s.WaitForPane("Exiting setup.")) << s.Report();
                }
                s.UserKeys({"Down", "Return"});
                break;
            case Way::Signal:
                s.Signal(c.sig);
                break;
            case Way::CtrlC:
                s.Keys({"C-c"});
                break;
            }
            EXPECT_EQ(s.Wait(), c.status) << s.Report();
            EXPECT_TRUE(s.Left().Sane()) << s.Report();
            EXPECT_FALSE(Exists(s.work() / "default.cfg"));
        }
    }
}

// Ctrl+Z stops the job, giving the shell its prompt, and `fg` lets it go on.
TEST(TerminalWithWindow, CtrlZWithFgResumesIt) {
    TerminalSession s(Drawn(true));
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"C-z"});
    ASSERT_TRUE(s.WaitForPane("Stopped")) << s.Report();
    EXPECT_FALSE(s.AlternateScreen());
    s.Type("fg");
    s.Keys({"Enter"});
    s.WindowKeys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.WindowKeys({"Down", "Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
}

// The launch hands the terminal to the game in the user's modes, from a
// window and from the terminal: the stand-in game reads a line the user
// types there, which only a terminal in its usual modes hands over.
TEST(TerminalLaunch, TheLaunchedGameGetsASaneTerminal) {
    for (bool display : {true, false}) {
        SCOPED_TRACE(Where(display));
        TerminalSession s(Drawn(display));
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        s.UserKeys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
        ASSERT_TRUE(s.WaitForPane("type a line>")) << s.Report();
        EXPECT_FALSE(s.AlternateScreen());
        s.Type("hello there");
        s.Keys({"Enter"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_EQ(ReadFile(s.record() / "terminal"), "tty 1\n"
                                                     "icanon 1\n"
                                                     "echo 1\n"
                                                     "isig 1\n"
                                                     "icrnl 1\n"
                                                     "opost 1\n"
                                                     "line hello there\n");
        EXPECT_TRUE(s.PaneShows("type a line> hello there")) << s.PaneText();
        EXPECT_TRUE(s.Left().Sane()) << s.Report();
    }
}

} // namespace

namespace {

// F1 shows the help page's address: a browser started from a terminal may be
// on another machine than the user, and here no desktop is reachable.
TEST(InTerminal, F1ShowsTheHelpPagesAddress) {
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    s.Keys({"F1"});
    ASSERT_TRUE(s.WaitFor("The help page of this window is at")) << s.Report();
    EXPECT_NE(s.Screen().find("setup"), std::string::npos) << s.Report();
    EXPECT_TRUE(s.WaitForPane("The help page of this window is at")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("The help page of this window is at", false)) << s.Report();
    s.Signal(SIGTERM);
    EXPECT_EQ(s.Wait(), 128 + SIGTERM);
}

// At 80x24, the size of most terminals, the screen works; below it a short
// message stands until the terminal is large enough again.
TEST(InTerminal, At80x24AndAResizeBelowItAndBack) {
    TerminalSession::Options options;
    options.rows = 24;
    TerminalSession s(options);
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    EXPECT_TRUE(s.PaneShows("Save parameters and launch VORL")) << s.PaneText();
    s.Resize(60, 20);
    ASSERT_TRUE(s.WaitForPane("The terminal is too small (60x20)")) << s.PaneText();
    EXPECT_FALSE(s.PaneShows("Main Menu")) << s.PaneText();
    s.Resize(80, 25);
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.PaneText();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitForPane("Exiting setup.")) << s.Report();
    s.Keys({"Down", "Enter"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
}

} // namespace
