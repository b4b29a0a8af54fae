// The configuration store against hostile values and paths: strings that
// would read back as other settings, number forms that are no numbers,
// paths that are no files, files this user may not write, and attaching a
// variable with the operation of another type.
#include "config/m_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/su_game.h"
#include "common/m_argv.h"
#include "multiplayer/mp_config.h"
#include "platform/p_charset.h"
#include "setup/mouse.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunChildCase;
using test_support::SetArgs;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// What a child does once the game is set up, by name, with its argument:
// its status is the child's.
int Save(const std::string &) {
    return M_SaveConfiguration() ? 0 : 1;
}
int SaveTheNameAgain(const std::string &written) {
    if (strcmp(player_name, written.c_str()) != 0) {
        return 2;
    }
    return M_SaveConfiguration() ? 0 : 1;
}
int CheckTheDefaultSensitivity(const std::string &) {
    return mouse_sensitivity == 5 ? 0 : 1;
}
// 0 when the save failed, its failure written between brackets.
int SaveAndReportTheFailure(const std::string &) {
    std::string failure;
    if (M_SaveConfiguration(&failure)) {
        return 1;
    }
    fprintf(stderr, "[%s]", failure.c_str());
    return 0;
}
const std::map<std::string, int (*)(const std::string &)> steps = {
    {"save", Save},
    {"save the name again", SaveTheNameAgain},
    {"check the default sensitivity", CheckTheDefaultSensitivity},
    {"save and report the failure", SaveAndReportTheFailure},
};

// In the directory args[0], with standard error going to its file "err":
// Vorl is set up with the command line args[3]... (reading the files
// there), the step args[1] runs with the argument args[2], and its result
// is the status.
TEST_CHILD_CASE(InGameChild) {
#ifndef _WIN32
    alarm(20); // a reader that hangs fails the test instead of the suite
#endif
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::u8path(args[0]), failed);
    if (failed || freopen("err", "w", stderr) == nullptr ||
        freopen(test_support::null_device, "w", stdout) == nullptr) {
        return 90;
    }
    SetArgs(std::vector<std::string>(args.begin() + 3, args.end()));
    SU_ApplyProfile(&game_profiles[0]);
    SU_StartGameSetup();
    const int status = steps.at(args[1])(args[2]);
    fflush(stderr);
    return status;
}

int InGame(const std::string &dir, const std::vector<std::string> &args, const std::string &step,
           const std::string &step_arg = "") {
    std::vector<std::string> child_args = {dir, step, step_arg};
    child_args.insert(child_args.end(), args.begin(), args.end());
    return RunChildCase("InGameChild", child_args);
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
        ASSERT_EQ(InGame(dir.path(), {"prog"}, "save"), 0);
        const std::string first = ReadFile(dir / "quillane-vorl.cfg");
        EXPECT_EQ(ValueOf(dir / "quillane-vorl.cfg", "player_name"), "\"" + c.written + "\"");
        EXPECT_EQ(ValueOf(dir / "quillane-vorl.cfg", "snd_musiccmd"), "\"\"");
        ASSERT_EQ(InGame(dir.path(), {"prog"}, "save the name again", c.written), 0);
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
#ifdef _WIN32
        {"a device", [](const TempDir &) { return std::string("NUL"); }},
#else
        {"a pipe",
         [](const TempDir &d) {
             mkfifo((d / "pipe").c_str(), 0600);
             return d / "pipe";
         }},
        {"an endless device", [](const TempDir &) { return std::string("/dev/zero"); }},
#endif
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
        ASSERT_EQ(InGame(dir.path(), {"prog", "-config", path}, "check the default sensitivity"),
                  0);
        EXPECT_EQ(ReadFile(dir / "err"), "Not reading " + path + ": not a regular file\n");
    }
}

#ifdef _WIN32
// A file marked read-only is not saved, and the save says why, naming it;
// the mark stays. The other file is still written.
TEST(ConfigPaths, AReadOnlyFileIsLeftAloneAndReported) {
    TempDir dir;
    WriteFile(dir / "default.cfg", "mouse_sensitivity 7\n");
    const std::wstring file = P_Utf8ToWide(dir / "default.cfg");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(InGame(dir.path(), {"prog"}, "save and report the failure"), 0);
    EXPECT_EQ(ReadFile(dir / "err"), "Not saving default.cfg: the file is marked read-only\n"
                                     "[default.cfg: the file is marked read-only]");
    EXPECT_EQ(ReadFile(dir / "default.cfg"), "mouse_sensitivity 7\n");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(ReadFile(dir / "quillane-vorl.cfg").find("player_name"), std::string::npos);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#else
// Resetting the user, which this case needs, is POSIX's.
TEST_CHILD_CASE(SaveAsAnotherUser) {
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0) {
        return 91;
    }
    return InGame(args[0], {"prog"}, "save and report the failure");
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
    EXPECT_EQ(RunChildCase("SaveAsAnotherUser", {dir.path()}), 0);
    EXPECT_EQ(ReadFile(dir / "err"),
              "Not saving default.cfg: Permission denied\n[default.cfg: Permission denied]");
    EXPECT_EQ(ReadFile(dir / "default.cfg"), "mouse_sensitivity 7\n");
    EXPECT_NE(ReadFile(dir / "quillane-vorl.cfg").find("player_name"), std::string::npos);
}
#endif

TEST(ConfigPaths, AFailedSaveNamesEachFileAndTheReason) {
    TempDir dir;
    std::filesystem::create_directory(dir / "default.cfg");
    std::filesystem::create_directory(dir / "quillane-vorl.cfg");
    ASSERT_EQ(InGame(dir.path(), {"prog"}, "save and report the failure"), 0);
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
