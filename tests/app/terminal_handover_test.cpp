// The terminal the toolkit draws on is handed back to the user on the ways
// out that pass below the toolkit: an ending signal, a game launched meanwhile
// (and taken again after it), a fatal error's message. On real
// pseudo-terminals, with the terminal back end and the program's own code.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "app/su_main.h"
#include "common/i_system.h"
#include "glyphdeck/term/gd_term.h"
#include "glyphdeck/term/pty_job.h"
#include "platform/p_process.h"
#include "support/test_support.h"

namespace {

using ptytest::JobLink;
using ptytest::JobOptions;
using ptytest::PtyJob;
using test_support::Exists;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

constexpr char LEAVE_ALTERNATE[] = "\x1b[?1049l";

JobOptions Xterm() {
    JobOptions options;
    options.term = "xterm-256color";
    return options;
}

bool ModesEqual(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// `stty -a` shows canonical input, echo and the keys' signals on.
bool Cooked(const std::string &stty) {
    std::string padded = " " + stty + " ";
    for (char &c : padded) {
        c = c == '\n' ? ' ' : c;
    }
    for (const char *mode : {" icanon ", " echo ", " isig "}) {
        if (padded.find(mode) == std::string::npos) {
            return false;
        }
    }
    return true;
}

// Starts the terminal back end on the job's terminal as the program does.
void StartInTerminal(JobLink &link) {
    GD_TermUseDescriptors(0, 1);
    if (gd_term_backend.start() != 1) {
        link.Report("no start");
        _exit(9);
    }
    SU_HandOverTerminalWhenLeaving();
}

bool WaitForFile(const std::string &path) {
    for (int i = 0; i < 500 && !Exists(path); ++i) {
        usleep(20 * 1000);
    }
    return Exists(path);
}

TEST(TerminalHandover, AnEndingSignalRestoresTheTerminalAndEndsByTheSignal) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        PtyJob job(Xterm(), [](JobLink &link) {
            StartInTerminal(link);
            link.Report("ready");
            for (;;) {
                pause();
            }
            return 0;
        });
        ASSERT_EQ(job.Await("ready"), "ready");
        EXPECT_FALSE(ModesEqual(job.Modes(), job.InitialModes()));
        kill(job.Job(), sig);
        EXPECT_EQ(job.AwaitEnd(), "signal " + std::to_string(sig));
        job.Drain();
        EXPECT_TRUE(ModesEqual(job.Modes(), job.InitialModes()));
        EXPECT_NE(job.Output().rfind(LEAVE_ALTERNATE), std::string::npos);
    }
}

// The game finds the terminal in the user's modes, also after Ctrl+Z and
// `fg` while it runs; the setup tool has its own modes again afterwards.
TEST(TerminalHandover, AGameRunsInTheUsersModesAndTheTerminalIsTakenBackAfter) {
    TempDir dir;
    const std::string script = dir / "game";
    // Its files lie beside it.
    WriteFile(script, "#!/bin/sh\n"
                      "d=$(dirname \"$0\")\n"
                      "stty -a > \"$d/during\"\n"
                      "touch \"$d/started\"\n"
                      "while [ ! -e \"$d/go\" ]; do sleep 0.02; done\n"
                      "stty -a > \"$d/resumed\"\n"
                      "exit 7\n");
    PtyJob job(Xterm(), [&script](JobLink &link) {
        StartInTerminal(link);
        link.Report("ready");
        const int status = P_RunAndWait("/bin/sh", script);
        termios modes{};
        tcgetattr(0, &modes);
        link.Report("ran %d canonical %d", status, (modes.c_lflag & ICANON) ? 1 : 0);
        gd_term_backend.stop();
        link.Report("stopped");
        return 0;
    });
    ASSERT_EQ(job.Await("ready"), "ready");
    ASSERT_TRUE(WaitForFile(dir / "started"));
    EXPECT_TRUE(Cooked(ReadFile(dir / "during"))) << ReadFile(dir / "during");
    job.Drain();
    EXPECT_TRUE(ModesEqual(job.Modes(), job.InitialModes()));
    const size_t left_at = job.Output().rfind(LEAVE_ALTERNATE);
    EXPECT_NE(left_at, std::string::npos);

    // Ctrl+Z reaches the game and the setup tool alike; on `fg` only the
    // game goes on drawing.
    killpg(job.Job(), SIGTSTP);
    EXPECT_EQ(job.Await("stopped"), "stopped " + std::to_string(SIGTSTP));
    killpg(job.Job(), SIGCONT);
    EXPECT_EQ(job.Await("continued"), "continued");
    job.Drain(100);
    EXPECT_TRUE(ModesEqual(job.Modes(), job.InitialModes()));
    WriteFile(dir / "go", "");
    EXPECT_EQ(job.Await("ran"), "ran 7 canonical 0");
    EXPECT_TRUE(Cooked(ReadFile(dir / "resumed"))) << ReadFile(dir / "resumed");
    EXPECT_EQ(job.Await("stopped"), "stopped");
    EXPECT_EQ(job.AwaitEnd(), "exit 0");
    job.Drain();
    // Taken back after the game (the alternate screen entered again), and
    // handed back at the stop.
    EXPECT_NE(job.Output().find("\x1b[?1049h", left_at), std::string::npos);
    EXPECT_GT(job.Output().rfind(LEAVE_ALTERNATE), left_at);
    EXPECT_TRUE(ModesEqual(job.Modes(), job.InitialModes()));
}

TEST(TerminalHandover, AFatalErrorsMessageComesAfterTheAlternateScreenIsLeft) {
    PtyJob job(Xterm(), [](JobLink &link) {
        dup2(1, 2);
        StartInTerminal(link);
        I_Error("The data is broken: %d", 5);
        return 0;
    });
    EXPECT_EQ(job.AwaitEnd(), "exit 255");
    job.Drain();
    const std::string &out = job.Output();
    const size_t message = out.find("The data is broken: 5");
    ASSERT_NE(message, std::string::npos) << out;
    const size_t left = out.rfind(LEAVE_ALTERNATE);
    ASSERT_NE(left, std::string::npos);
    EXPECT_LT(left, message);
    EXPECT_TRUE(ModesEqual(job.Modes(), job.InitialModes()));
}

} // namespace
