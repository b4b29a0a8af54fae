// A signal sent to the setup tool during the test run reaches the game; the
// temporary copies are removed before the setup tool ends by that signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/p_process.h"
#include "support/test_support.h"

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Sends $SIG to its parent as a user's kill would, records whether the
// signal came back to it and that the copies were there (gives up after 30 s).
const char signalling_game[] = "#!/bin/sh\n"
                               "trap 'echo TERM > \"$RECORD/got\"; exit 4' TERM\n"
                               "trap 'echo INT > \"$RECORD/got\"; exit 4' INT\n"
                               "trap 'echo HUP > \"$RECORD/got\"; exit 4' HUP\n"
                               "trap 'echo QUIT > \"$RECORD/got\"; exit 4' QUIT\n"
                               "ls \"$TEMP\" > \"$RECORD/files\"\n"
                               "kill -$SIG $PPID\n"
                               "n=0\n"
                               "while [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done\n"
                               "echo nothing > \"$RECORD/got\"\n";

TEST(TestRunSignals, TheGameGetsItAndNothingIsLeftBehind) {
    struct Case {
        int sig;
        const char *name;
    };
    // SIGQUIT would leave a core file of the setup tool; none is wanted.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (Case c :
         {Case{SIGTERM, "TERM"}, Case{SIGINT, "INT"}, Case{SIGHUP, "HUP"}, Case{SIGQUIT, "QUIT"}}) {
        SCOPED_TRACE(c.name);
        TempDir bin, work, temp, record;
        const std::string copy = bin / "quillane-setup";
        std::filesystem::copy_file(P_OwnExecutablePath(), copy);
        WriteFile(bin / "quillane-vorl", signalling_game);
        chmod((bin / "quillane-vorl").c_str(), 0755);
        WriteFile(work / "default.cfg", "mouse_sensitivity 4\n");
        const auto result =
            RunProgram(copy, {"--gtest_filter=TestRunHelper.PressTest"}, work.path(),
                       {"TEST_RUN_HELPER=1", "TEMP=" + temp.path(), "RECORD=" + record.path(),
                        "USER=tester", "SDL_VIDEODRIVER=dummy", std::string("SIG=") + c.name});
        EXPECT_EQ(result.status, 128 + c.sig) << result.out << result.err;
        EXPECT_EQ(ReadFile(record / "got"), std::string(c.name) + "\n");
        EXPECT_EQ(ReadFile(record / "files"), "extratmp.cfg\nquillane.rsp\ntmp.cfg\n");
        EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
        EXPECT_EQ(ReadFile(work / "default.cfg"), "mouse_sensitivity 4\n");
        EXPECT_FALSE(Exists(work / "quillane-vorl.cfg"));
    }
}

} // namespace
