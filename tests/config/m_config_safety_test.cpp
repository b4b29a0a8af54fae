// The configuration store against hostile values and paths: strings that
// would read back as other settings, number forms that are no numbers,
// paths that are no files, files this user may not write, and attaching a
// variable with the operation of another type.
#include "config/m_config.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/su_game.h"
#include "common/m_argv.h"
#include "multiplayer/mp_config.h"
#include "setup/mouse.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunInChild;
using test_support::SetArgs;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// In a child, in `dir`, with standard error going to `dir`/err: Vorl is set
// up (reading the files there), `body` runs, and its result is the status.
int InGame(const std::string &dir, const std::vector<std::string> &args,
           const std::function<int()> &body) {
    return RunInChild([&] {
        alarm(20); // a reader that hangs fails the test instead of the suite
        if (chdir(dir.c_str()) != 0 || freopen("err", "w", stderr) == nullptr ||
            freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(90);
        }
        SetArgs(args);
        SU_ApplyProfile(&game_profiles[0]);
        SU_StartGameSetup();
        const int status = body();
        fflush(stderr);
        _exit(status);
    });
}

std::string ValueOf(const std::string &file, const std::string &name) {
    const std::string text = ReadFile(file);
    size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos) {
        return "<none>";
    }
    size_t end = text.find('\n', at + 1);
    return text.substr(at + 31, end - at - 31);
}

// A string is written so that it reads back as itself: at most 97 bytes
// between the quotes, cut between UTF-8 characters, control characters as
// blanks. The first case is a user name that once wrote a command line
// into the sound settings on the next save.
TEST(ConfigStrings, AreWrittenSoThatTheyReadBackAsThemselves) {
    const std::string a96(96, 'a'), a95(95, 'a'), a97(97, 'a');
    struct Case {
        const char *what;
        std::string value, written;
    };
    const std::vector<Case> cases = {
        {"a long name with a setting behind", std::string(98, 'u') + "snd_musiccmd evilcmd",
         std::string(97, 'u')},
        {"exactly the limit", a97, a97},
        {"a two-byte character across the limit", a96 + "\xc3\xa9", a96},
        {"a three-byte character across the limit", a95 + "\xe2\x82\xac", a95},
        {"a character that just fits", a95 + "\xc3\xa9z", a95 + "\xc3\xa9"},
        {"control characters", "tab\there\nnew\rline\x7f", "tab here new line "},
        {"quotes inside", "say \"hi\"", "say \"hi\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test_support::ScopedEnv user("USER", c.value.c_str());
        // The first save writes the default name; the second start reads it
        // back and saves again, which must change nothing.
        ASSERT_EQ(InGame(dir.path(), {"prog"}, [] { return M_SaveConfiguration() ? 0 : 1; }), 0);
        const std::string first = ReadFile(dir / "quillane-vorl.cfg");
        EXPECT_EQ(ValueOf(dir / "quillane-vorl.cfg", "player_name"), "\"" + c.written + "\"");
        EXPECT_EQ(ValueOf(dir / "quillane-vorl.cfg", "snd_musiccmd"), "\"\"");
        ASSERT_EQ(InGame(dir.path(), {"prog"},
                         [&] {
                             if (strcmp(player_name, c.written.c_str()) != 0)
                                 return 2;
                             return M_SaveConfiguration() ? 0 : 1;
                         }),
                  0);
        EXPECT_EQ(ReadFile(dir / "quillane-vorl.cfg"), first);
    }
}

// What a value text gives, read as loading reads it: a number, or the
// variable keeping what it had.
TEST(ConfigNumbers, OnlyTheAcceptedFormsAreNumbers) {
    static int integer;
    static float real;
    M_AttachIntVariable("opl_io_port", &integer);
    M_AttachFloatVariable("mouse_acceleration", &real);
    struct IntCase {
        const char *text;
        int value; // 7: kept
    };
    const IntCase ints[] = {
        {"0x20", 32},
        {"0xffffffff", -1},
        {"0X1f", 31},
        {"010", 8},
        {"-12", -12},
        {"0x0x10", 7},
        {"0x-10", 7},
        {"0x 20", 7},
        {"0x", 7},
        {"0x+5", 7},
        {"0x10zz", 7},
        {"letters", 7},
        {"", 7},
        // The prefix in capitals, or behind a sign, holds digits only too.
        {"0X0x10", 7},
        {"0X-10", 7},
        {"0X 20", 7},
        {"0X", 7},
        {"0X10zz", 7},
        {"-0x10", -16},
        {"-0x-10", 7},
        {"+0x 5", 7},
        {"-0X1f", -31},
    };
    for (const IntCase &c : ints) {
        integer = 7;
        M_SetVariableText("opl_io_port", c.text);
        EXPECT_EQ(integer, c.value) << '"' << c.text << '"';
    }
    struct FloatCase {
        const char *text;
        float value; // 7: kept
    };
    const FloatCase floats[] = {
        {"2.5", 2.5f},       {"-0.75", -0.75f}, {"1e3", 1000.0f}, {"2.5E-1", 0.25f}, {".5", 0.5f},
        {"5.", 5.0f},        {"3", 3.0f},       {"0x1p3", 7.0f},  {"nan", 7.0f},     {"inf", 7.0f},
        {"-infinity", 7.0f}, {"1e50", 7.0f},    {"-1e39", 7.0f},  {"1e", 7.0f},      {".", 7.0f},
        {"2.5x", 7.0f},      {"", 7.0f},
    };
    for (const FloatCase &c : floats) {
        real = 7.0f;
        M_SetVariableText("mouse_acceleration", c.text);
        EXPECT_EQ(real, c.value) << '"' << c.text << '"';
    }
}

// A configuration path that is no regular file is read as missing, with a
// line on standard error, without blocking on a pipe or reading a device
// for ever.
TEST(ConfigPaths, PathsThatAreNoFilesAreReadAsMissing) {
    struct Case {
        const char *what;
        std::function<std::string(const TempDir &)> make;
    };
    const std::vector<Case> cases = {
        {"a pipe",
         [](const TempDir &d) {
             mkfifo((d / "pipe").c_str(), 0600);
             return d / "pipe";
         }},
        {"an endless device", [](const TempDir &) { return std::string("/dev/zero"); }},
        {"a directory",
         [](const TempDir &d) {
             std::filesystem::create_directory(d / "dir");
             return d / "dir";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = c.make(dir);
        ASSERT_EQ(InGame(dir.path(), {"prog", "-config", path},
                         [] { return mouse_sensitivity == 5 ? 0 : 1; }),
                  0);
        EXPECT_EQ(ReadFile(dir / "err"), "Not reading " + path + ": not a regular file\n");
    }
}

// A file this user may not write is left alone with a line saying so, and
// the save goes on as a success; the other file is still written.
// Such a file is not saved, and the save says so: the user must know.
TEST(ConfigPaths, AFileThisUserMayNotWriteIsLeftAloneAndReported) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's file needs root to set up";
    }
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    WriteFile(dir / "default.cfg", "mouse_sensitivity 7\n");
    chmod((dir / "default.cfg").c_str(), 0600); // root's, not even readable
    int status = RunInChild([&] {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0) {
            _exit(91);
        }
        _exit(InGame(dir.path(), {"prog"}, [] {
            std::string failure;
            if (M_SaveConfiguration(&failure)) {
                return 1;
            }
            fprintf(stderr, "[%s]", failure.c_str());
            return 0;
        }));
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "err"),
              "Not saving default.cfg: Permission denied\n[default.cfg: Permission denied]");
    EXPECT_EQ(ReadFile(dir / "default.cfg"), "mouse_sensitivity 7\n");
    EXPECT_NE(ReadFile(dir / "quillane-vorl.cfg").find("player_name"), std::string::npos);
}

TEST(ConfigPaths, AFailedSaveNamesEachFileAndTheReason) {
    TempDir dir;
    std::filesystem::create_directory(dir / "default.cfg");
    std::filesystem::create_directory(dir / "quillane-vorl.cfg");
    ASSERT_EQ(InGame(dir.path(), {"prog"},
                     [] {
                         std::string failure;
                         if (M_SaveConfiguration(&failure))
                             return 1;
                         fprintf(stderr, "[%s]", failure.c_str());
                         return 0;
                     }),
              0);
    EXPECT_NE(ReadFile(dir / "err")
                  .find("[default.cfg: Is a directory\nquillane-vorl.cfg: Is a directory]"),
              std::string::npos)
        << ReadFile(dir / "err");
}

// Attaching with the operation of another type is stopped in every build,
// not only where assertions are compiled in.
TEST(ConfigAttachDeathTest, TheWrongTypeIsStoppedInEveryBuild) {
    static int integer;
    static float real;
    static char *text;
    SetArgs({"prog", "-nogui"});
    EXPECT_EXIT(M_AttachFloatVariable("mouse_sensitivity", &real), testing::ExitedWithCode(255),
                "Assertion failed: variable->type == DEFAULT_FLOAT \\(attaching "
                "'mouse_sensitivity'\\)");
    EXPECT_EXIT(M_AttachStringVariable("opl_io_port", &text), testing::ExitedWithCode(255),
                "variable->type == DEFAULT_STRING");
    EXPECT_EXIT(M_AttachIntVariable("player_name", &integer), testing::ExitedWithCode(255),
                "variable->type == DEFAULT_INT \\|\\| variable->type == DEFAULT_INT_HEX \\|\\| "
                "variable->type == DEFAULT_KEY");
}

} // namespace
