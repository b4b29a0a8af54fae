// Running the game: what the child starts with, and signals sent to the
// setup tool while it waits.
#include "platform/p_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>

#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunInChild;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

std::string Script(const TempDir &dir, const std::string &body) {
    const std::string path = dir / "game";
    WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

TEST(RunAndWait, TheGameStartsWithDefaultActionsAndNothingBlocked) {
    TempDir dir;
    const std::string game =
        // The shell itself may block signals for a moment while it starts
        // another program; exec leaves no such moment.
        Script(dir, "exec grep -E '^Sig(Blk|Ign):' /proc/self/status > \"$1\"\n");
    EXPECT_EQ(RunInChild([&] {
                  // What the setup tool may hold when it starts the game.
                  sigset_t blocked;
                  sigemptyset(&blocked);
                  sigaddset(&blocked, SIGUSR1);
                  sigaddset(&blocked, SIGINT);
                  sigprocmask(SIG_BLOCK, &blocked, nullptr);
                  signal(SIGUSR2, SIG_IGN);
                  signal(SIGPIPE, SIG_IGN);
                  signal(SIGHUP, SIG_IGN);
                  _exit(P_RunAndWait(game, dir / "status") == 0 ? 0 : 1);
              }),
              0);
    // The C library keeps signals 32 and 33 for itself; the ordinary ones
    // (1 to 31) are what the game may rely on.
    const std::string status = ReadFile(dir / "status");
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    ASSERT_EQ(sscanf(status.c_str(), "SigBlk: %llx SigIgn: %llx", &blocked, &ignored), 2) << status;
    EXPECT_EQ(blocked & 0x7FFFFFFFull, 0u) << status;
    EXPECT_EQ(ignored & 0x7FFFFFFFull, 0u) << status;
}

TEST(RunAndWait, ASignalSentMeanwhileReachesTheGameAndIsReported) {
    TempDir dir;
    // The game sends the signal to its parent, as a user's kill would, and
    // reports what came back to it (giving up after 30 s).
    const std::string game = Script(dir, "trap 'echo TERM > \"$1\"; exit 4' TERM\n"
                                         "trap 'echo INT > \"$1\"; exit 4' INT\n"
                                         "kill -$SIG $PPID\n"
                                         "n=0\n"
                                         "while [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n"
                                         "echo nothing > \"$1\"\n");
    struct Case {
        int sig;
        const char *name;
    };
    for (Case c : {Case{SIGTERM, "TERM"}, Case{SIGINT, "INT"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunInChild([&] {
                      setenv("SIG", c.name, 1);
                      if (P_RunAndWait(game, dir / "got") != 4)
                          _exit(1);
                      if (P_EndingSignal() != c.sig)
                          _exit(2);
                      // The wait is over: the action is the default again,
                      // and the cleanup that follows ends by the signal.
                      struct sigaction now {};
                      sigaction(c.sig, nullptr, &now);
                      if (now.sa_handler != SIG_DFL)
                          _exit(3);
                      P_EndIfSignalled();
                      _exit(5);
                  }),
                  128 + c.sig);
        EXPECT_EQ(ReadFile(dir / "got"), std::string(c.name) + "\n");
    }
}

TEST(RunAndWait, WithoutASignalNothingEnds) {
    TempDir dir;
    const std::string game = Script(dir, "exit 0\n");
    EXPECT_EQ(RunInChild([&] {
                  if (P_RunAndWait(game, "x") != 0 || P_EndingSignal() != 0)
                      _exit(1);
                  P_EndIfSignalled();
                  // A program that did not start is no signal either.
                  if (P_RunAndWait(dir / "missing", "x") != -1 || P_EndingSignal() != 0)
                      _exit(2);
                  P_EndIfSignalled();
              }),
              0);
}

TEST(RunAndWait, AnIgnoredSignalStaysIgnoredAndIsNotPassedOn) {
    TempDir dir;
    const std::string game = Script(dir, "trap 'echo TERM > \"$1\"; exit 4' TERM\n"
                                         "kill -TERM $PPID\n"
                                         "sleep 0.3\n"
                                         "echo nothing > \"$1\"\n");
    EXPECT_EQ(RunInChild([&] {
                  signal(SIGTERM, SIG_IGN);
                  if (P_RunAndWait(game, dir / "got") != 0 || P_EndingSignal() != 0)
                      _exit(1);
              }),
              0);
    EXPECT_EQ(ReadFile(dir / "got"), "nothing\n");
}

// Ctrl+C at a terminal reaches the whole foreground group, the game
// included, from the kernel: it is not passed on a second time, and it ends
// the setup tool only when it ended the game. A terminal that closes sends
// its SIGHUP to the session's leader alone: a setup tool that leads its
// session (started straight in a terminal window) passes it on.
TEST(RunAndWait, WhatTheTerminalSendsReachesTheGameOnce) {
    struct Case {
        const char *name;
        const char *game;
        bool hang_up; // the terminal closes, instead of a Ctrl+C typed
        int result;
        int ending;
        const char *got;
    };
    const Case cases[] = {
        {"Ctrl+C, the game takes it as a key",
         "trap 'echo INT >> \"$1\"; exit 0' INT\n"
         "touch \"$1.ready\"\n"
         "n=0\nwhile [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n",
         false, 0, 0, "INT\n"},
        {"Ctrl+C, the game ends by it",
         "echo started >> \"$1\"\n"
         "touch \"$1.ready\"\n"
         "n=0\nwhile [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n",
         false, -1, SIGINT, "started\n"},
        {"the terminal closes",
         "trap 'echo HUP >> \"$1\"; exit 4' HUP\n"
         "touch \"$1.ready\"\n"
         "n=0\nwhile [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done\n"
         "echo nothing >> \"$1\"\n",
         true, 4, SIGHUP, "HUP\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string game = Script(dir, c.game);
        const std::string got = dir / "got";
        int master = -1;
        fflush(stdout);
        fflush(stderr);
        // A terminal of its own, the child its session's leader and its
        // foreground group.
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int result = P_RunAndWait(game, got);
            if (result != c.result) {
                _exit(10);
            }
            _exit(P_EndingSignal() == c.ending ? 0 : 11);
        }
        for (int i = 0; i < 1500 && !test_support::Exists(got + ".ready"); ++i) {
            usleep(20000);
        }
        ASSERT_TRUE(test_support::Exists(got + ".ready"));
        if (c.hang_up) {
            close(master);
            master = -1;
        } else {
            ASSERT_EQ(write(master, "\x03", 1), 1);
        }
        // The terminal's output is read so that nothing writing to it blocks.
        int status = 0;
        bool ended = false;
        char buffer[256];
        for (int i = 0; i < 1500 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            pollfd p{master, POLLIN, 0};
            if (!ended &&
                (master < 0 || (poll(&p, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0))) {
                usleep(20000);
            }
        }
        if (master >= 0) {
            close(master);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadFile(got), c.got);
    }
}

} // namespace
