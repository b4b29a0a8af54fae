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

TerminalSession::Options WithDisplay() {
    TerminalSession::Options options;
    options.display = true;
    return options;
}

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

// Quitting from the main menu's dialog, and the ending signals, in a window
// started from a terminal.
TEST(TerminalWithWindow, EveryWayOutLeavesTheTerminalSane) {
    {
        SCOPED_TRACE("quit");
        TerminalSession s(WithDisplay());
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.WindowKeys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
        s.WindowKeys({"Down", "Return"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_TRUE(s.Left().Sane()) << s.Report();
    }
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        TerminalSession s(WithDisplay());
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Signal(sig);
        EXPECT_EQ(s.Wait(), 128 + sig) << s.Report();
        EXPECT_TRUE(s.Left().Sane()) << s.Report();
        EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    }
}

// Keys of the terminal's own: Ctrl+C ends the job by SIGINT; Ctrl+Z stops
// it, giving the shell its prompt, and `fg` lets it go on.
TEST(TerminalWithWindow, CtrlCEndsItAndCtrlZWithFgResumesIt) {
    {
        SCOPED_TRACE("Ctrl+C");
        TerminalSession s(WithDisplay());
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys({"C-c"});
        EXPECT_EQ(s.Wait(), 128 + SIGINT) << s.Report();
        EXPECT_TRUE(s.Left().Sane()) << s.Report();
    }
    {
        SCOPED_TRACE("Ctrl+Z");
        TerminalSession s(WithDisplay());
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
}

// The stand-in game reads a line the user types in the terminal: only a
// terminal in its usual modes hands it over.
TEST(TerminalWithWindow, TheLaunchedGameGetsASaneTerminal) {
    TerminalSession s(WithDisplay());
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.WindowKeys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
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

} // namespace

namespace {

// Without a display, at a terminal, the program draws in the terminal: its
// main menu in the pane on the alternate screen, keys typed there, and the
// terminal as it was after quitting.
TEST(InTerminal, WithoutADisplayTheMainMenuIsDrawnInTheTerminalAndQuitLeavesItSane) {
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    EXPECT_TRUE(s.AlternateScreen());
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    ASSERT_TRUE(s.WaitForPane("Exiting setup.")) << s.Report();
    s.Keys({"Down", "Enter"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
}

} // namespace

namespace {

TEST(InTerminal, TheEndingSignalsLeaveTheTerminalSane) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        TerminalSession s(TerminalSession::Options{});
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
        s.Signal(sig);
        EXPECT_EQ(s.Wait(), 128 + sig) << s.Report();
        EXPECT_TRUE(s.Left().Sane()) << s.Report();
    }
    SCOPED_TRACE("Ctrl+C");
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Main Menu")) << s.Report();
    s.Keys({"C-c"});
    EXPECT_EQ(s.Wait(), 128 + SIGINT) << s.Report();
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
}

// The launch hands the terminal to the game in the user's modes.
TEST(InTerminal, TheLaunchedGameGetsASaneTerminal) {
    TerminalSession s(TerminalSession::Options{});
    s.Start({"-game", "vorl"});
    ASSERT_TRUE(s.WaitForPane("Save parameters and launch VORL")) << s.Report();
    s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(s.WaitForPane("type a line>")) << s.Report();
    EXPECT_FALSE(s.AlternateScreen());
    s.Type("from the terminal");
    s.Keys({"Enter"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(ReadFile(s.record() / "terminal"), "tty 1\n"
                                                 "icanon 1\n"
                                                 "echo 1\n"
                                                 "isig 1\n"
                                                 "icrnl 1\n"
                                                 "opost 1\n"
                                                 "line from the terminal\n");
    EXPECT_TRUE(s.Left().Sane()) << s.Report();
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
