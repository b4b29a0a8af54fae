// The configuration store: what each game's files hold, and how values
// survive being read and written again.
#include "config/m_config.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "common/m_argv.h"
#include "app/su_game.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunChildCase;
using test_support::SetArgs;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string fixtures = std::string(QUILLANE_TEST_DATA) + "/config/";

// What a test changes between the set-up and the save, by name: a child
// process is told it by its name.
void ChangeKeys() {
    M_SetVariableText("key_up", "42"); // read again: still SHIFT
    *static_cast<int *>(M_LookupVariable("key_down")->location) = '-';
    *static_cast<int *>(M_LookupVariable("key_left")->location) = 300;
    *static_cast<int *>(M_LookupVariable("key_right")->location) = 182;
}

void SetTextsOfBoundVariablesOnly() {
    if (M_SetVariableText("show_talk", "1") != 0) { // an Orvene variable
        _exit(10);
    }
    if (M_SetVariableText("joystick_x_axis", "0x10002") != 1) {
        _exit(11);
    }
    if (M_SetVariableText("key_menu_help", "2") != 1) {
        _exit(12);
    }
    if (M_SetVariableText("player_name", "Ann") != 1) {
        _exit(13);
    }
}

#ifndef _WIN32
// The disk "fills up": every write beyond a few bytes fails.
void FillTheDisk() {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

const std::map<std::string, void (*)()> before_save_steps = {
    {"", [] {}},
    {"change keys", ChangeKeys},
    {"set texts", SetTextsOfBoundVariablesOnly},
#ifndef _WIN32
    {"fill the disk", FillTheDisk},
#endif
};

// Sets the game of profile row args[1] up in the directory args[0] (reading
// whatever files are there) with the command line args[3]..., does the step
// named args[2], and saves: 3 when the save reported its failure.
TEST_CHILD_CASE(SetUpAndSaveInChild) {
#ifndef _WIN32
    alarm(20); // a reader that hangs fails the test instead of the suite
#endif
    test_support::SetEnv("USER", "tester");
    test_support::SetEnv("USERNAME", nullptr);
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::u8path(args[0]), failed);
    if (failed) {
        return 90;
    }
    SetArgs(std::vector<std::string>(args.begin() + 3, args.end()));
    SU_ApplyProfile(&game_profiles[std::stoi(args[1])]);
    SU_StartGameSetup();
    before_save_steps.at(args[2])();
    std::string failure;
    if (!M_SaveConfiguration(&failure)) {
        fprintf(stderr, "%s\n", failure.c_str());
        return 3; // the save reported its failure
    }
    return 0;
}

// In a child: the game of profile row `row` is set up in `dir` (reading
// whatever files are there), then saved, `before_save` naming a step of
// before_save_steps to take first.
int SetUpAndSave(const std::string &dir, int row, const std::vector<std::string> &args = {"prog"},
                 const std::string &before_save = "") {
    std::vector<std::string> child_args = {dir, std::to_string(row), before_save};
    child_args.insert(child_args.end(), args.begin(), args.end());
    return RunChildCase("SetUpAndSaveInChild", child_args);
}

std::string LineOf(const std::string &file, const std::string &name) {
    std::string text = ReadFile(file);
    size_t at = 0;
    while ((at = text.find(name + " ", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            size_t end = text.find('\n', at);
            return text.substr(at, end - at);
        }
        at += name.size();
    }
    return "";
}

std::string ValueOf(const std::string &file, const std::string &name) {
    std::string line = LineOf(file, name);
    return line.size() > 30 ? line.substr(30) : "";
}

struct FamilyFiles {
    int row;
    const char *family;
    const char *main_name;
    const char *extra_name;
};
const FamilyFiles families[] = {
    {0, "vorl", "default.cfg", "quillane-vorl.cfg"},
    {1, "sarvane", "sarvane.cfg", "quillane-sarvane.cfg"},
    {2, "tamsk", "tamsk.cfg", "quillane-tamsk.cfg"},
    {3, "orvene", "orvene.cfg", "quillane-orvene.cfg"},
};

TEST(ConfigFiles, EachGameWritesExactlyItsVariablesWithTheirDefaults) {
    for (const FamilyFiles &f : families) {
        TempDir dir;
        ASSERT_EQ(SetUpAndSave(dir.path(), f.row), 0) << f.family;
        EXPECT_EQ(ReadFile(dir / f.main_name), ReadFile(fixtures + f.family + "-" + f.main_name))
            << f.family;
        EXPECT_EQ(ReadFile(dir / f.extra_name), ReadFile(fixtures + f.family + "-" + f.extra_name))
            << f.family;
    }
}

TEST(ConfigFiles, ValuesComeBackInTheirWrittenForms) {
    TempDir dir;
    WriteFile(dir / "default.cfg", "mouse_sensitivity 0x0b\n"
                                   "sfx_volume   012\n"
                                   "music_volume 0X0f\n"
                                   "show_talk 1\n"
                                   "key_flyup 73\n"
                                   "no_such_variable 5\n"
                                   "key_speed 42\n"
                                   "key_fire 29\n"
                                   "key_use 76\n"
                                   "key_strafe 200\n"
                                   "screenblocks -3\r\n"
                                   "detaillevel abc\n"
                                   "chatmacro3 \"Hello, there\"\n"
                                   "chatmacro4 \"\n"
                                   "chatmacro5 unquoted words\r\n");
    WriteFile(dir / "quillane-vorl.cfg", "screen_width          640\r\n"
                                         "opl_io_port 0x220\n"
                                         "mouse_acceleration 1.5\n"
                                         "key_menu_activate 1\n"
                                         "key_map_toggle 126\n"
                                         "key_weapon3 4\n"
                                         "key_weapon4 0\n"
                                         "snd_musiccmd \"timidity -Os\"\n"
                                         "graphical_startup 0\n");
    ASSERT_EQ(SetUpAndSave(dir.path(), 0), 0);
    const std::string main = dir / "default.cfg", extra = dir / "quillane-vorl.cfg";
    struct Expect {
        const std::string &file;
        const char *name;
        const char *value;
    } expectations[] = {
        {main, "mouse_sensitivity", "11"},
        {main, "sfx_volume", "10"},
        {main, "music_volume", "15"},
        {main, "key_speed", "54"},    // SHIFT is always written as 54
        {main, "key_fire", "29"},     // unchanged, written as read
        {main, "key_use", "76"},      // survives although scan code 6 gives the same key
        {main, "key_strafe", "200"},  // beyond the table: kept as read
        {main, "screenblocks", "-3"}, // the value is not range-checked here
        {main, "detaillevel", "0"},   // not a number: the default stays
        {main, "chatmacro3", "\"Hello, there\""},
        {main, "chatmacro4", "\"\"\""},
        {main, "chatmacro5", "\"unquoted words\""},
        {extra, "screen_width", "640"},
        {extra, "opl_io_port", "0x220"},
        {extra, "mouse_acceleration", "1.500000"},
        {extra, "key_menu_activate", "1"},
        {extra, "key_map_toggle", "126"},
        {extra, "key_weapon3", "4"},
        {extra, "key_weapon4", "0"},
        {extra, "snd_musiccmd", "\"timidity -Os\""},
    };
    for (const Expect &e : expectations) {
        EXPECT_EQ(ValueOf(e.file, e.name), e.value) << e.name;
    }
    // Unknown names and the variables of other games are dropped.
    for (const char *name : {"show_talk", "key_flyup", "no_such_variable"}) {
        EXPECT_EQ(LineOf(main, name), "") << name;
    }
    EXPECT_EQ(LineOf(extra, "graphical_startup"), "");
}

TEST(ConfigFiles, ChangedKeysAreWrittenWithTheLowestScanCode) {
    TempDir dir;
    WriteFile(dir / "default.cfg", "key_up 42\nkey_down 76\nkey_left 200\nkey_right 2\n");
    ASSERT_EQ(SetUpAndSave(dir.path(), 0, {"prog"}, "change keys"), 0);
    const std::string main = dir / "default.cfg";
    EXPECT_EQ(ValueOf(main, "key_up"), "54");
    EXPECT_EQ(ValueOf(main, "key_down"), "12");  // lowest scan code of MINUS
    EXPECT_EQ(ValueOf(main, "key_left"), "300"); // no scan code: the key code itself
    EXPECT_EQ(ValueOf(main, "key_right"), "54");
}

TEST(ConfigFiles, SetVariableTextStoresOnlyIntoBoundVariables) {
    TempDir dir;
    int status = SetUpAndSave(dir.path(), 0, {"prog"}, "set texts");
    ASSERT_EQ(status, 0);
    const std::string extra = dir / "quillane-vorl.cfg";
    EXPECT_EQ(ValueOf(extra, "joystick_x_axis"), "65538");
    EXPECT_EQ(ValueOf(extra, "key_menu_help"), "2");
    EXPECT_EQ(ValueOf(extra, "player_name"), "\"Ann\"");
}

TEST(ConfigFilesDeathTest, UnknownNamesAreFatal) {
    EXPECT_EXIT(
        {
            SetArgs({"prog", "-nogui"});
            M_SetVariableText("no_such_setting", "1");
        },
        testing::ExitedWithCode(255), "Unknown configuration variable: 'no_such_setting'");
}

TEST(ConfigFiles, CommandLineFilesAreReadAndWrittenThere) {
    TempDir dir;
    WriteFile(dir / "a.cfg", "mouse_sensitivity 7\n");
    WriteFile(dir / "b.cfg", "screen_width 800\n");
    ASSERT_EQ(SetUpAndSave(dir.path(), 2,
                           {"prog", "-game", "tamsk", "-config", "a.cfg", "-extraconfig", "b.cfg"}),
              0);
    EXPECT_EQ(ValueOf(dir / "a.cfg", "mouse_sensitivity"), "7");
    EXPECT_EQ(ValueOf(dir / "b.cfg", "screen_width"), "800");
    EXPECT_FALSE(Exists(dir / "tamsk.cfg"));
    EXPECT_FALSE(Exists(dir / "quillane-tamsk.cfg"));
}

// "-config" and "-extraconfig" naming one file (by two names, one a link):
// it holds both collections, main first, and keeps every value over a save.
TEST(ConfigFiles, OneFileNamedByBothOptionsKeepsBothCollections) {
    for (const char *extra_name : {"both.cfg", "link.cfg"}) {
        SCOPED_TRACE(extra_name);
        TempDir dir;
        WriteFile(dir / "both.cfg", "mouse_sensitivity 7\nscreen_width 800\n");
        std::filesystem::create_symlink("both.cfg", dir / "link.cfg");
        const std::vector<std::string> args = {"prog", "-config", "both.cfg", "-extraconfig",
                                               extra_name};
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(SetUpAndSave(dir.path(), 0, args), 0);
        }
        EXPECT_EQ(ValueOf(dir / "both.cfg", "mouse_sensitivity"), "7");
        EXPECT_EQ(ValueOf(dir / "both.cfg", "screen_width"), "800");
        const std::string text = ReadFile(dir / "both.cfg");
        EXPECT_LT(text.find("mouse_sensitivity"), text.find("screen_width"));
        EXPECT_EQ(text.find("mouse_sensitivity"), text.rfind("mouse_sensitivity"));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.cfg"));
    }
}

// Sets Vorl up in the directory args[0] and saves to the test run's two
// copies there.
TEST_CHILD_CASE(SaveToTheTestRunsCopies) {
    test_support::SetEnv("USER", "tester");
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::u8path(args[0]), failed);
    if (failed) {
        return 90;
    }
    SetArgs({"prog"});
    SU_ApplyProfile(&game_profiles[0]);
    SU_StartGameSetup();
    return M_SaveConfigurationTo("tmp.cfg", "extratmp.cfg") ? 0 : 1;
}

TEST(ConfigFiles, SaveToOtherPathsLeavesTheGamesFilesAlone) {
    TempDir dir;
    WriteFile(dir / "default.cfg", "mouse_sensitivity 7\n");
    ASSERT_EQ(RunChildCase("SaveToTheTestRunsCopies", {dir.path()}), 0);
    EXPECT_EQ(ReadFile(dir / "default.cfg"), "mouse_sensitivity 7\n");
    EXPECT_FALSE(Exists(dir / "quillane-vorl.cfg"));
    EXPECT_EQ(ValueOf(dir / "tmp.cfg", "mouse_sensitivity"), "7");
    EXPECT_EQ(ReadFile(dir / "extratmp.cfg"), ReadFile(fixtures + "vorl-quillane-vorl.cfg"));
}

TEST(ConfigFiles, HostileFilesNeverCrashOrHang) {
    std::string garbage;
    unsigned int seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(seed >> 16);
    }
    const std::string huge_line = "player_name " + std::string(100000, 'n') + "\n";
    const std::string nul_bytes = std::string("mouse_sensitivity 9\0\0\0\nsfx_volume 3\n", 37);
    struct Case {
        const char *what;
        std::string contents;
    } cases[] = {
        {"binary garbage", garbage},
        {"a 100 KB line", huge_line},
        {"NUL bytes", nul_bytes},
        {"names without values", "mouse_sensitivity\nsfx_volume\n"},
        {"overflowing numbers", "mouse_sensitivity 99999999999999999999\n"
                                "sfx_volume -99999999999999999999\nkey_up 4294967296\n"},
        {"a long name", std::string(300, 'k') + " 1\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        WriteFile(dir / "default.cfg", c.contents);
        WriteFile(dir / "quillane-vorl.cfg", c.contents);
        EXPECT_EQ(SetUpAndSave(dir.path(), 0), 0) << c.what;
        EXPECT_TRUE(Exists(dir / "default.cfg")) << c.what;
    }
    TempDir dir;
    WriteFile(dir / "default.cfg", "mouse_sensitivity 99999999999999999999\nsfx_volume 3\n");
    ASSERT_EQ(SetUpAndSave(dir.path(), 0), 0);
    EXPECT_EQ(ValueOf(dir / "default.cfg", "mouse_sensitivity"), "2147483647");
    EXPECT_EQ(ValueOf(dir / "default.cfg", "sfx_volume"), "3");
}

TEST(ConfigFiles, ADirectoryAsConfigurationFileIsSkipped) {
    TempDir dir;
    std::filesystem::create_directory(dir / "default.cfg");
    // A directory in the file's place is a failed save, but the other file
    // is still written.
    ASSERT_EQ(SetUpAndSave(dir.path(), 0), 3);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "default.cfg"));
    EXPECT_EQ(ReadFile(dir / "quillane-vorl.cfg"), ReadFile(fixtures + "vorl-quillane-vorl.cfg"));
}

// A full disk, and modes and symbolic links, are made with what POSIX
// offers (a file size limit, chmod, links any user may make); Windows has
// no file size limit of a process.
#ifndef _WIN32
TEST(ConfigFiles, SavingNeverLosesTheFileThatWasThere) {
    TempDir dir;
    const std::string old_contents = "mouse_sensitivity 7\n";
    WriteFile(dir / "default.cfg", old_contents);
    ASSERT_EQ(SetUpAndSave(dir.path(), 0, {"prog"}, "fill the disk"), 3);
    EXPECT_EQ(ReadFile(dir / "default.cfg"), old_contents);
    EXPECT_FALSE(Exists(dir / "quillane-vorl.cfg"));
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"default.cfg"}) << "no temporary file is left";
}

TEST(ConfigFiles, SavingKeepsPermissionsAndSymbolicLinks) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteFile(dir / "real/main.cfg", "mouse_sensitivity 7\n");
    chmod((dir / "real/main.cfg").c_str(), 0640);
    std::filesystem::create_symlink("real/main.cfg", dir / "default.cfg");
    ASSERT_EQ(SetUpAndSave(dir.path(), 0), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "default.cfg"));
    EXPECT_EQ(ValueOf(dir / "real/main.cfg", "mouse_sensitivity"), "7");
    EXPECT_EQ(ReadFile(dir / "real/main.cfg"),
              ReadFile(fixtures + "vorl-default.cfg").replace(30, 1, "7"));
    struct stat info;
    ASSERT_EQ(stat((dir / "real/main.cfg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
#endif

} // namespace
