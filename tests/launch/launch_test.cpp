// Running the game: the response file, the game beside the setup tool, the
// exit status, and nothing left behind.
#include "launch/launch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "common/m_argv.h"
#include "app/su_game.h"
#include "platform/p_process.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The game stand-in: records its arguments, the response file it was given
// and the descriptors it inherited, then exits with GAME_STATUS.
const char fake_game[] = "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > \"$RECORD/args\"\n"
                         "cat \"${1#@}\" > \"$RECORD/rsp\"\n"
                         "ls /proc/$$/fd > \"$RECORD/fds\"\n"
                         "stat -c '%a %u' \"$(dirname \"${1#@}\")\" > \"$RECORD/dir\"\n"
                         "exit ${GAME_STATUS:-0}\n";

// Inside the copy of this test program that a test runs beside a fake game:
// launch it with the arguments the test passed in LAUNCH_ARGS.
TEST(LaunchHelper, RunTheGame) {
    if (getenv("LAUNCH_HELPER") == nullptr) {
        GTEST_SKIP() << "only run from the launch tests";
    }
    std::vector<std::string> args = {"quillane-setup"};
    std::string list = getenv("LAUNCH_ARGS");
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find('|', start);
        args.push_back(list.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    test_support::SetArgs(args);
    SU_ApplyProfile(&game_profiles[0]);
    // A descriptor opened without close-on-exec must not reach the game.
    ASSERT_GE(dup2(open("/dev/null", O_RDONLY), 57), 0);
    LaunchRequest *request = EX_NewLaunch();
    EX_AddArg(request, "-connect %s", "127.0.0.1");
    EX_AddOwnArgs(request);
    printf("path %s\n", request->path.c_str());
    if (getenv("LAUNCH_CANCEL") != nullptr) {
        EX_CancelLaunch(request);
        return;
    }
    printf("result %d\n", EX_RunGame(request, SU_ExecutableName()));
}

struct Launch {
    TempDir bin, temp, record;
    std::string copy;
    test_support::ProgramResult result;

    Launch(bool with_game, const std::string &args, std::vector<std::string> env) {
        copy = bin / "quillane-setup";
        std::filesystem::copy_file(P_OwnExecutablePath(), copy);
        if (with_game) {
            WriteFile(bin / "quillane-vorl", fake_game);
            chmod((bin / "quillane-vorl").c_str(), 0755);
        }
        env.push_back("LAUNCH_HELPER=1");
        env.push_back("LAUNCH_ARGS=" + args);
        env.push_back("RECORD=" + record.path());
        result = RunProgram(copy, {"--gtest_filter=LaunchHelper.RunTheGame"}, temp.path(), env);
    }
};

TEST(Launch, RunsTheGameBesideTheSetupToolWithAResponseFile) {
    TempDir runtime;
    Launch launch(true, "-nogui|/my games/a b.wad",
                  {"GAME_STATUS=7", "TEMP", "TMPDIR", "XDG_RUNTIME_DIR=" + runtime.path()});
    ASSERT_EQ(launch.result.status, 0) << launch.result.out << launch.result.err;
    // TEMP was not set for the child, TMPDIR neither: the user's runtime
    // directory.
    EXPECT_EQ(ReadFile(launch.record / "args"), "@" + (runtime / "quillane.rsp") + "\n");
    EXPECT_FALSE(Exists(runtime / "quillane.rsp"));
    EXPECT_EQ(ReadFile(launch.record / "rsp"),
              "-connect 127.0.0.1\n-nogui\n\"/my games/a b.wad\"\n");
    EXPECT_NE(launch.result.out.find("result 7"), std::string::npos) << launch.result.out;
    EXPECT_FALSE(Exists(launch.temp / "quillane.rsp"));
    std::string fds = ReadFile(launch.record / "fds");
    EXPECT_EQ(fds.find("57\n"), std::string::npos) << fds;
}

TEST(Launch, TheResponseFileGoesToTheTemporaryDirectory) {
    TempDir temp_dir;
    Launch launch(true, "", {"TEMP=" + temp_dir.path(), "TMPDIR=/nonexistent"});
    ASSERT_EQ(launch.result.status, 0) << launch.result.err;
    EXPECT_EQ(ReadFile(launch.record / "args"), "@" + (temp_dir / "quillane.rsp") + "\n");
    EXPECT_FALSE(Exists(temp_dir / "quillane.rsp"));
    TempDir other;
    Launch by_tmpdir(true, "", {"TEMP", "TMPDIR=" + other.path()});
    EXPECT_EQ(ReadFile(by_tmpdir.record / "args"), "@" + (other / "quillane.rsp") + "\n");
}

// The response file's path when no variable names a directory: a
// directory of its own under /tmp.
const std::regex private_response_file(R"(@(/tmp/quillane-[A-Za-z0-9]{6})/quillane\.rsp\n)");

TEST(Launch, AnEmptyTemporaryDirectoryCountsAsUnset) {
    // Not the root directory: an empty TEMP leaves the choice to TMPDIR, and
    // all of them empty to a private directory.
    Launch all_empty(true, "", {"TEMP=", "TMPDIR=", "XDG_RUNTIME_DIR="});
    ASSERT_EQ(all_empty.result.status, 0) << all_empty.result.err;
    const std::string args = ReadFile(all_empty.record / "args");
    EXPECT_TRUE(std::regex_match(args, private_response_file)) << args;
    TempDir other;
    Launch temp_empty(true, "", {"TEMP=", "TMPDIR=" + other.path()});
    EXPECT_EQ(ReadFile(temp_empty.record / "args"), "@" + (other / "quillane.rsp") + "\n");
}

TEST(Launch, WithoutAnyTemporaryDirectoryAPrivateOneIsMadeAndRemoved) {
    Launch launch(true, "", {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR"});
    ASSERT_EQ(launch.result.status, 0) << launch.result.err;
    const std::string args = ReadFile(launch.record / "args");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(args, match, private_response_file)) << args;
    // Only this user could enter it while the game ran; it is gone with the
    // response file.
    EXPECT_EQ(ReadFile(launch.record / "dir"), "700 " + std::to_string(geteuid()) + "\n");
    EXPECT_FALSE(Exists(match[1].str()));
    EXPECT_FALSE(Exists(launch.temp / "quillane.rsp"));
}

TEST(Launch, APrivateDirectoryGoesAlsoWhenTheGameFailsOrTheLaunchIsCancelled) {
    struct Case {
        const char *what;
        bool with_game;
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {"a game that cannot start", false, {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR"}},
        {"a cancelled launch", true, {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR", "LAUNCH_CANCEL=1"}},
    };
    const std::regex made(R"(path (/tmp/quillane-[A-Za-z0-9]{6})/quillane\.rsp\n)");
    for (const Case &c : cases) {
        Launch launch(c.with_game, "", c.env);
        ASSERT_EQ(launch.result.status, 0) << c.what << launch.result.err;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(launch.result.out, match, made))
            << c.what << launch.result.out;
        EXPECT_FALSE(Exists(match[1].str())) << c.what;
        EXPECT_FALSE(Exists(launch.record / "args")) << c.what << ": the game must not run";
    }
}

TEST(Launch, AMissingGameGivesMinusOneAndLeavesNothing) {
    TempDir runtime;
    Launch launch(false, "-x", {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR=" + runtime.path()});
    ASSERT_EQ(launch.result.status, 0) << launch.result.err;
    EXPECT_NE(launch.result.out.find("result -1"), std::string::npos) << launch.result.out;
    EXPECT_FALSE(Exists(launch.temp / "quillane.rsp"));
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path()));
}

TEST(Launch, APlantedResponseFileIsNeverUsed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "planting another user's file needs root";
    }
    TempDir temp_dir;
    // Another user's file where the response file goes: it is neither
    // removed nor written, and the launch stops.
    WriteFile(temp_dir / "quillane.rsp", "-planted\n");
    ASSERT_EQ(chown((temp_dir / "quillane.rsp").c_str(), 12345, 12345), 0);
    Launch launch(true, "", {"TEMP=" + temp_dir.path()});
    EXPECT_EQ(launch.result.status, 255);
    EXPECT_NE(launch.result.err.find("Error opening response file '" + (temp_dir / "quillane.rsp") +
                                     "': File exists\n"),
              std::string::npos)
        << launch.result.err;
    EXPECT_EQ(ReadFile(temp_dir / "quillane.rsp"), "-planted\n");
    EXPECT_FALSE(Exists(launch.record / "args"));
}

TEST(Launch, OwnStaleResponseFileOrALinkIsReplacedSafely) {
    TempDir temp_dir, elsewhere;
    WriteFile(elsewhere / "target", "precious\n");
    std::filesystem::create_symlink(elsewhere / "target", temp_dir / "quillane.rsp");
    Launch launch(true, "", {"TEMP=" + temp_dir.path()});
    ASSERT_EQ(launch.result.status, 0) << launch.result.err;
    EXPECT_EQ(ReadFile(launch.record / "rsp"), "-connect 127.0.0.1\n");
    EXPECT_EQ(ReadFile(elsewhere / "target"), "precious\n");
}

} // namespace
