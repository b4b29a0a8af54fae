// The "Test" action of the control pages: the game runs with temporary
// copies of the current settings, and the page comes back afterwards.
#include "launch/launch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "common/m_argv.h"
#include "app/su_game.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_process.h"
#include "setup/mouse.h"
#include "support/test_support.h"

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Records the response file and both configuration copies it names.
const char fake_game[] = "#!/bin/sh\n"
                         "rsp=\"${1#@}\"\n"
                         "cat \"$rsp\" > \"$RECORD/rsp\"\n"
                         "main=$(sed -n 's/^-config \"\\(.*\\)\"$/\\1/p' \"$rsp\")\n"
                         "extra=$(sed -n 's/^-extraconfig \"\\(.*\\)\"$/\\1/p' \"$rsp\")\n"
                         "cp \"$main\" \"$RECORD/main.cfg\"\n"
                         "cp \"$extra\" \"$RECORD/extra.cfg\"\n"
                         "stat -c %a \"$main\" > \"$RECORD/mode\"\n"
                         "stat -c '%a %u' \"$(dirname \"$main\")\" > \"$RECORD/dir\"\n"
                         "exit 0\n";

// Inside a copy of this program beside the fake game: set Vorl up, change a
// setting, and press "t" in a window that carries the test action.
TEST(TestRunHelper, PressTest) {
    // This case is part of every run of the test program, so without the variable it skips itself.
    // The TestRun constructor sets it for the copy it starts.
    if (getenv("TEST_RUN_HELPER") == nullptr) {
        GTEST_SKIP() << "only run from the test-run tests";
    }
    // The argument list needs writable characters and a null at its end, and being static it stays
    // valid for as long as arg_list points at it. The gtest options of the copy do not show in it.
    static char prog[] = "quillane-setup";
    static char *args[] = {prog, nullptr};
    arg_count = 1;
    arg_list = args;
    SU_ApplyProfile(&game_profiles[0]);
    SU_StartGameSetup();
    // Differs from the 4 in default.cfg, so a 9 in the game's copy can only have come from memory
    // and not from the file.
    mouse_sensitivity = 9;
    ASSERT_EQ(GD_Start(), 1);
    Window *page = GD_OpenWindow("Mouse configuration");
    GD_Append(page, GD_MakeLabel("a page"));
    GD_PutAction(page, 1, EX_NewTestAction(SU_ExecutableName()));
    GD_PaintDesktop();

    // The key is queued before GD_RouteInput is called, so that call finds it waiting. It carries
    // both the key symbol and the character.
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = SDLK_t;
    press.key.keysym.unicode = 't';
    SDL_PushEvent(&press);
    GD_RouteInput();
    GD_PaintDesktop();

    // The tests search the output for these exact lines, so a change of wording here has to be
    // made there too.
    printf("top %s\n", GD_TopWindow() == page ? "page" : "other");
    // The count is checked first because with a single window the index would be 1 - 2 = -1. A
    // lone page therefore prints "top page" and "beneath other", while a message box over it
    // prints "top other" and "beneath page".
    printf("beneath %s\n",
           GD_WindowCount() >= 2 && GD_WindowAt(GD_WindowCount() - 2) == page ? "page" : "other");
    printf("mouse_sensitivity %d\n", mouse_sensitivity);
    printf("running %d\n", GD_CellBuffer() != nullptr ? 1 : 0);
    // The text on the screen is how the parent process can see a message box such as "The test
    // could not start".
    printf("screen\n%s", GD_ScreenText().c_str());
    GD_Stop();
}

// One complete run of the helper, done in the constructor. `bin` holds the programs, `work` the
// settings, `temp` the copies by default, and `record` what the fake game saw. The directories
// live as long as the object, so a test can inspect them after the run.
struct TestRun {
    TempDir bin, work, temp, record;
    test_support::ProgramResult result;

    // `directories`: the environment that names the temporary directory,
    // TEMP set to `temp` (or `temp_dir` below it) unless given.
    explicit TestRun(const std::function<void(TestRun &)> &prepare = {},
                     const std::string &temp_dir = {}, std::vector<std::string> directories = {}) {
        // The game is looked for beside the running executable, so the test program is copied next
        // to the fake one.
        const std::string copy = bin / "quillane-setup";
        std::filesystem::copy_file(P_OwnExecutablePath(), copy);
        WriteFile(bin / "quillane-vorl", fake_game);
        chmod((bin / "quillane-vorl").c_str(), 0755);
        WriteFile(work / "default.cfg", "mouse_sensitivity 4\n");
        // Runs after the directories are filled and before the child starts, so a test can plant
        // files in `temp` that the child will meet.
        if (prepare) {
            prepare(*this);
        }
        // `temp_dir` counts only when no directories are given: "x" would make TEMP the path of
        // `temp` followed by "/x".
        if (directories.empty()) {
            directories = {"TEMP=" + (temp_dir.empty() ? temp.path() : temp / temp_dir)};
        }
        // "NAME=value" sets a variable and a bare "NAME" unsets it. The dummy video driver lets
        // the toolkit start without a display, and USER turns up as player_name in the extra
        // configuration.
        directories.insert(directories.end(), {"TEST_RUN_HELPER=1", "RECORD=" + record.path(),
                                               "USER=tester", "SDL_VIDEODRIVER=dummy"});
        // The filter keeps the copy to the helper case; without it the copy would run these tests
        // again and start further copies.
        result =
            RunProgram(copy, {"--gtest_filter=TestRunHelper.PressTest"}, work.path(), directories);
    }
};

TEST(TestRun, RunsTheGameWithCopiesOfTheCurrentSettings) {
    TestRun run;
    // Zero means that no assertion failed in the helper. A skipped helper would also give zero, so
    // the recorded files are what prove that the game ran.
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    // Compares the whole file, so an additional argument or another order fails as well.
    EXPECT_EQ(ReadFile(run.record / "rsp"), "-testcontrols\n-config \"" + (run.temp / "tmp.cfg") +
                                                "\"\n-extraconfig \"" +
                                                (run.temp / "extratmp.cfg") + "\"\n");
    // The value starts after 30 columns: 17 for the name and 13 blanks here, 11 and 19 for
    // player_name below.
    EXPECT_NE(ReadFile(run.record / "main.cfg").find("mouse_sensitivity             9\n"),
              std::string::npos);
    EXPECT_NE(ReadFile(run.record / "extra.cfg").find("player_name                   \"tester\"\n"),
              std::string::npos);
    // Recorded by the game while it ran, since the copy is gone by now: only its owner may read or
    // write it.
    EXPECT_EQ(ReadFile(run.record / "mode"), "600\n");
    // Nothing is left behind, the game's own files are as they were, and the
    // page is back on top of a running toolkit.
    EXPECT_FALSE(Exists(run.temp / "tmp.cfg"));
    EXPECT_FALSE(Exists(run.temp / "extratmp.cfg"));
    EXPECT_FALSE(Exists(run.temp / "quillane.rsp"));
    EXPECT_EQ(ReadFile(run.work / "default.cfg"), "mouse_sensitivity 4\n");
    EXPECT_FALSE(Exists(run.work / "quillane-vorl.cfg"));
    EXPECT_NE(run.result.out.find("top page\n"), std::string::npos) << run.result.out;
    EXPECT_NE(run.result.out.find("running 1\n"), std::string::npos);
}

TEST(TestRun, APlantedCopyIsRefusedAndTheGameNotRun) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "planting another user's file needs root";
    }
    TestRun run([](TestRun &r) {
        WriteFile(r.temp / "extratmp.cfg", "planted\n");
        // A failed assertion here leaves only the lambda; the constructor would still go on and
        // start the child.
        ASSERT_EQ(chown((r.temp / "extratmp.cfg").c_str(), 12345, 12345), 0);
    });
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_FALSE(Exists(run.record / "rsp")) << "the game must not run";
    EXPECT_EQ(ReadFile(run.temp / "extratmp.cfg"), "planted\n");
    EXPECT_FALSE(Exists(run.temp / "tmp.cfg")) << "the copy it made is removed";
    EXPECT_NE(run.result.out.find("The test could not start"), std::string::npos) << run.result.out;
    EXPECT_NE(run.result.out.find("top other\n"), std::string::npos);
}

TEST(TestRun, AResponseFileThatCannotBeCreatedLeavesThePageAndNoCopies) {
    // A directory of this user's where the response file goes cannot be
    // replaced by it.
    TestRun run([](TestRun &r) { std::filesystem::create_directory(r.temp / "quillane.rsp"); });
    // A plain launch ends the program with status 255 when the response file cannot be opened.
    // Here the helper must survive to show the message, so the status is 0.
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_FALSE(Exists(run.record / "rsp")) << "the game must not run";
    EXPECT_FALSE(Exists(run.temp / "tmp.cfg"));
    EXPECT_FALSE(Exists(run.temp / "extratmp.cfg"));
    EXPECT_NE(run.result.out.find("The test could not start"), std::string::npos) << run.result.out;
    EXPECT_NE(run.result.err.find("Error opening response file '" + (run.temp / "quillane.rsp") +
                                  "': Is a directory\n"),
              std::string::npos)
        << run.result.err;
    // The message box lies over the page, whose unsaved change is kept.
    EXPECT_NE(run.result.out.find("beneath page\n"), std::string::npos) << run.result.out;
    EXPECT_NE(run.result.out.find("mouse_sensitivity 9\n"), std::string::npos);
    EXPECT_EQ(ReadFile(run.work / "default.cfg"), "mouse_sensitivity 4\n");
}

TEST(TestRun, ATemporaryDirectoryWhosePathHoldsAQuoteOrALineBreakIsRefused) {
    // The game would read the quoted path of the copies only up to the
    // quote inside it, and a line break would split it.
    for (const char *variable : {"TEMP", "XDG_RUNTIME_DIR"}) {
        for (const char *name : {"a\"b", "a\nb"}) {
            SCOPED_TRACE(std::string(variable) + " " + name);
            TempDir temp;
            std::filesystem::create_directory(temp / name);
            // For TEMP the list holds both the bare name and the setting, so the order matters:
            // the later entry has to win. `run.temp` plays no part here.
            TestRun run({}, {}, {"TEMP", "TMPDIR", std::string(variable) + "=" + (temp / name)});
            ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
            EXPECT_FALSE(Exists(run.record / "rsp")) << "the game must not run";
            EXPECT_NE(run.result.out.find("The test could not start"), std::string::npos)
                << run.result.out;
            EXPECT_TRUE(std::filesystem::is_empty(temp / name));
        }
    }
}

TEST(TestRun, WithoutTEMPOrTMPDIRTheCopiesGoToTheRuntimeDirectory) {
    TempDir runtime;
    TestRun run({}, {}, {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR=" + runtime.path()});
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(ReadFile(run.record / "rsp"), "-testcontrols\n-config \"" + (runtime / "tmp.cfg") +
                                                "\"\n-extraconfig \"" + (runtime / "extratmp.cfg") +
                                                "\"\n");
    // An empty directory covers both copies and the response file at once.
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path()));
}

TEST(TestRun, WithoutAnyTemporaryDirectoryAPrivateOneHoldsTheCopiesAndGoes) {
    TestRun run({}, {}, {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR"});
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    const std::string rsp = ReadFile(run.record / "rsp");
    std::smatch match;
    // The back reference \1 demands that both copies lie in the same directory, and the match must
    // cover the whole response file. Group 1 keeps that directory's path for the check that it is
    // gone.
    ASSERT_TRUE(
        std::regex_match(rsp, match,
                         std::regex("-testcontrols\n-config \"(/tmp/quillane-[A-Za-z0-9]{6})"
                                    "/tmp\\.cfg\"\n-extraconfig \"\\1/extratmp\\.cfg\"\n")))
        << rsp;
    // The game noted this during its run: mode 700 and this user as owner, so no other ordinary
    // user could enter the directory.
    EXPECT_EQ(ReadFile(run.record / "dir"), "700 " + std::to_string(geteuid()) + "\n");
    // The copies, the response file and the directory itself are gone.
    EXPECT_FALSE(Exists(match[1].str()));
    EXPECT_NE(run.result.out.find("top page\n"), std::string::npos) << run.result.out;
}

} // namespace
