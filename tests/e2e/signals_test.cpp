// Signals and a missing display: the program ends the way the signal asks,
// passes a signal on to a running game, and says why it cannot start.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::WriteFile;

namespace {

struct NamedSignal {
    int number;
    const char *name;
};

// SIGQUIT would leave a core file; none is wanted here.
void NoCoreFiles() {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

TEST(Signals, EndTheProgramFromTheMainMenuWithoutSaving) {
    NoCoreFiles();
    for (NamedSignal sig : {NamedSignal{SIGTERM, "TERM"}, NamedSignal{SIGINT, "INT"},
                            NamedSignal{SIGHUP, "HUP"}, NamedSignal{SIGQUIT, "QUIT"}}) {
        SCOPED_TRACE(sig.name);
        Session s;
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Signal(sig.number);
        EXPECT_EQ(s.Wait(), 128 + sig.number) << s.Report();
        EXPECT_EQ(s.Screen().find("Exiting setup."), std::string::npos);
        EXPECT_FALSE(Exists(s.work() / "default.cfg"));
        EXPECT_FALSE(Exists(s.work() / "quillane-vorl.cfg"));
    }
}

TEST(Signals, TheQuitDialogDoesNotSwallowThem) {
    // With the dialog open the signal still ends the program at once.
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Signal(SIGINT);
    EXPECT_EQ(s.Wait(), 128 + SIGINT) << s.Report();
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
}

// A stand-in game that sends the signal named in $SIG to the setup tool
// itself, as a user's `kill` would, and records whether it was passed on;
// it gives up after 30 s.
const char signalling_game[] = "#!/bin/sh\n"
                               "trap 'echo TERM > \"$RECORD/got\"; exit 4' TERM\n"
                               "trap 'echo INT > \"$RECORD/got\"; exit 4' INT\n"
                               "trap 'echo HUP > \"$RECORD/got\"; exit 4' HUP\n"
                               "trap 'echo QUIT > \"$RECORD/got\"; exit 4' QUIT\n"
                               "ls \"${1#@}\" > \"$RECORD/rsp-seen\"\n"
                               "kill -$SIG $PPID\n"
                               "n=0\n"
                               "while [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n"
                               "echo nothing > \"$RECORD/got\"\n";

TEST(Signals, WhileTheGameRunsTheyArePassedOnAndEndTheProgramAfterCleaningUp) {
    NoCoreFiles();
    for (NamedSignal sig : {NamedSignal{SIGTERM, "TERM"}, NamedSignal{SIGINT, "INT"},
                            NamedSignal{SIGHUP, "HUP"}, NamedSignal{SIGQUIT, "QUIT"}}) {
        SCOPED_TRACE(sig.name);
        Session s;
        WriteFile(s.bin() / "quillane-vorl", signalling_game);
        s.SetEnv(std::string("SIG=") + sig.name);
        s.Start();
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
        EXPECT_EQ(s.Wait(), 128 + sig.number) << s.Report();
        EXPECT_EQ(ReadFile(s.record() / "got"), std::string(sig.name) + "\n");
        EXPECT_TRUE(Exists(s.record() / "rsp-seen"));
        EXPECT_TRUE(std::filesystem::is_empty(s.temp().path()));
        // The launch saved before the game started, as always.
        EXPECT_TRUE(Exists(s.work() / "default.cfg"));
    }
}

TEST(Display, WithoutOneTheProgramSaysWhyAndEnds) {
    // A display number no server of this machine has (its socket is not
    // there, and its TCP port would lie beyond 65535).
    ASSERT_FALSE(Exists("/tmp/.X11-unix/X65000"));
    const struct {
        const char *display; // DISPLAY as set, or unset
        const char *why;
    } cases[] = {
        {"DISPLAY", "No X display to open the window on: DISPLAY is not set.\n"},
        {"DISPLAY=", "No X display to open the window on: DISPLAY is not set.\n"},
        {"DISPLAY=:65000", "The X display \":65000\" could not be opened.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display);
        Session s;
        s.SetEnv(c.display);
        s.Start({"-game", "vorl"});
        EXPECT_EQ(s.Wait(), 255) << s.Report();
        EXPECT_EQ(s.Err(), std::string("Failed to initialize GUI\n") + c.why);
        EXPECT_EQ(s.Out().find("\x1b"), std::string::npos);
    }
}

// A driver that would give this tool no window it could be repaired in is
// the game's: it is not applied here, and it stays in the file.
TEST(Display, AConfiguredDriverWithoutAWindowStaysForTheGame) {
    for (const char *driver : {"dummy", "directx"}) {
        SCOPED_TRACE(driver);
        Session s;
        WriteFile(s.work() / "quillane-vorl.cfg", std::string("video_driver \"") + driver + "\"\n");
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        EXPECT_NE(s.WindowName().find("Quillane"), std::string::npos);
        EXPECT_EQ(s.Err(), "") << s.Err();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
        s.Keys({"Return"});
        EXPECT_EQ(s.Wait(), 0);
        EXPECT_NE(
            ReadFile(s.work() / "quillane-vorl.cfg").find(std::string("\"") + driver + "\"\n"),
            std::string::npos)
            << ReadFile(s.work() / "quillane-vorl.cfg");
    }
}

TEST(Display, ADriverTheUserNamedIsNotRetried) {
    Session s;
    WriteFile(s.work() / "quillane-vorl.cfg", "video_driver \"directx\"\n");
    s.SetEnv("SDL_VIDEODRIVER=no-such-driver");
    s.Start({"-game", "vorl"});
    EXPECT_EQ(s.Wait(), 255) << s.Report();
    EXPECT_EQ(s.Err(), "Failed to initialize GUI\n");
}

// An empty SDL_VIDEODRIVER names no driver: the program starts as if it
// were unset, and the configured driver is still applied.
TEST(Display, AnEmptyDriverNameCountsAsNone) {
    for (bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "with a configured driver" : "without");
        Session s;
        if (configured) {
            WriteFile(s.work() / "quillane-vorl.cfg", "video_driver \"x11\"\n");
        }
        s.SetEnv("SDL_VIDEODRIVER=");
        s.Start({"-game", "vorl"});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        EXPECT_EQ(s.Err(), "") << s.Err();
        EXPECT_NE(s.WindowName().find("Quillane"), std::string::npos);
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
        s.Keys({"Down", "Return"});
        EXPECT_EQ(s.Wait(), 0);
    }
}

} // namespace
