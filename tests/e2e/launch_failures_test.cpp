// Launching from the main menu when something is wrong: a game that is not
// there or cannot be run, a game that crashes, arguments the game would not
// read back, a response file that cannot be created.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The launch button is the seventh entry of the main menu.
const std::vector<std::string> launch_keys = {"Down", "Down", "Down",  "Down",
                                              "Down", "Down", "Return"};

TEST(LaunchFailures, AMissingGameShowsWhereItWasLookedForAndSavesNothing) {
    Session s("quillane-setup", false);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_TRUE(s.WaitFor(s.bin() / "quillane-vorl")) << s.Report();
    EXPECT_NE(s.Screen().find("was not found."), std::string::npos) << s.Report();
    // Closing the box leaves the user in the menu, with nothing saved and
    // no response file left.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("was not found.", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Main Menu"), std::string::npos);
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_FALSE(Exists(s.work() / "quillane-vorl.cfg"));
    EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
    // The menu still works: quitting ends the program as usual.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Down", "Return"});
    EXPECT_EQ(s.Wait(), 0);
}

TEST(LaunchFailures, AGameThatMayNotBeRunIsNotStarted) {
    Session s;
    chmod((s.bin() / "quillane-vorl").c_str(), 0644);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_TRUE(s.WaitFor("may not be run.")) << s.Report();
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_FALSE(Exists(s.record() / "args"));
}

// What the game does and how the setup tool ends: only a game that could
// not be started at all makes it fail.
TEST(LaunchFailures, OnlyAGameThatCannotStartMakesTheSetupToolFail) {
    struct Case {
        const char *what;
        std::string game;
        int status;
        const char *err;
    };
    const std::vector<Case> cases = {
        {"exits with an error", "#!/bin/sh\necho game > \"$RECORD/args\"\nexit 9\n", 0, ""},
        {"crashes", "#!/bin/sh\necho game > \"$RECORD/args\"\nkill -SEGV $$\n", 0, ""},
        // Executable, but no program the system can start.
        {"is no program",
         std::string("\x7f"
                     "ELF garbage\n"),
         255, ": Exec format error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        WriteFile(s.bin() / "quillane-vorl", c.game);
        s.Start();
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        s.Keys(launch_keys);
        EXPECT_EQ(s.Wait(), c.status) << s.Report();
        EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
        // The settings were saved before the game was started.
        EXPECT_TRUE(Exists(s.work() / "default.cfg"));
        if (c.status == 0) {
            EXPECT_EQ(ReadFile(s.record() / "args"), "game\n");
            EXPECT_EQ(s.Err().find("could not be started"), std::string::npos) << s.Err();
        } else {
            EXPECT_NE(s.Err().find("The game " + (s.bin() / "quillane-vorl") +
                                   " could not be started" + c.err),
                      std::string::npos)
                << s.Err();
        }
    }
}

TEST(LaunchFailures, StandardOutputComesBeforeTheGamesLines) {
    Session s;
    // The game writes to the same standard output as the setup tool.
    WriteFile(s.bin() / "quillane-vorl", "#!/bin/sh\necho 'game says hello'\n");
    s.Start();
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(s.Out(), "saving config in default.cfg\ngame says hello\n");
}

// Own arguments that the game could not read back as they were stop the
// launch with a message naming them; nothing is saved or run.
TEST(LaunchFailures, ArgumentsTheGameWouldMisreadAreRefused) {
    struct Case {
        std::string arg;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"x\" -iwad evil.wad \"y", "x\" -iwad evil.wad \"y"},
        {"two\nlines", "two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        Session s;
        s.Start({"-nosound", c.arg});
        ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
        s.Keys(launch_keys);
        ASSERT_TRUE(s.WaitFor("cannot be passed to the game.")) << s.Report();
        EXPECT_NE(s.Screen().find(c.shown), std::string::npos) << s.Report();
        EXPECT_TRUE(s.Running());
        EXPECT_FALSE(Exists(s.record() / "args"));
        EXPECT_FALSE(Exists(s.work() / "default.cfg"));
        EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
    }
}

TEST(LaunchFailures, AnEmptyArgumentReachesTheGameAsAnEmptyArgument) {
    Session s;
    s.Start({"-a", "", "-b"});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-a\n\"\"\n-b\n");
}

TEST(LaunchFailures, AResponseFileThatCannotBeCreatedKeepsTheUserInTheMenu) {
    Session s;
    s.SetEnv("TEMP=" + (s.temp() / "missing"));
    s.Start();
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    s.Keys(launch_keys);
    ASSERT_TRUE(s.WaitFor("could not be created.")) << s.Report();
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_FALSE(Exists(s.record() / "args"));
    EXPECT_NE(s.Err().find("Error opening response file '" + (s.temp() / "missing") +
                           "/quillane.rsp': No such file or directory\n"),
              std::string::npos)
        << s.Err();
}

// The screen's rows as characters (each a UTF-8 sequence).
std::vector<std::vector<std::string>> ScreenCells(const std::string &screen) {
    std::vector<std::vector<std::string>> rows(1);
    for (size_t i = 0; i < screen.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(screen[i]);
        if (byte == '\n') {
            rows.emplace_back();
        } else if ((byte & 0xc0) == 0x80 && !rows.back().empty()) {
            rows.back().back() += screen[i];
        } else {
            rows.back().push_back(std::string(1, screen[i]));
        }
    }
    return rows;
}

// The text of the message box whose first line begins with `first`, read off
// the screen as a user reads it: each row from the column that line starts
// at up to the box's right edge, trailing blanks dropped, the rows joined
// without line breaks up to the one that ends with `last`. Empty when no
// row begins the box.
std::string BoxText(const std::string &screen, const std::string &first, const std::string &last) {
    const auto rows = ScreenCells(screen);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string row;
        std::vector<size_t> column_of_byte;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            row += rows[r][c];
            column_of_byte.resize(row.size(), c);
        }
        const size_t at = row.find("\u2502 " + first);
        if (at == std::string::npos) {
            continue;
        }
        const size_t column = column_of_byte[at] + 2;
        std::string text;
        for (size_t k = r; k < rows.size(); ++k) {
            std::string piece;
            for (size_t c = column; c < rows[k].size() && rows[k][c] != "\u2502"; ++c) {
                piece += rows[k][c];
            }
            piece.erase(piece.find_last_not_of(' ') + 1);
            text += piece;
            if (piece.size() >= last.size() &&
                piece.compare(piece.size() - last.size(), last.size(), last) == 0) {
                return text;
            }
        }
        return text;
    }
    return {};
}

// A message that names a long path (a game installed deep down, a long
// temporary directory, a configuration file's path) is broken into lines
// that fit the screen: the whole box, its first and last lines included,
// stays readable, and the user can still close it.
TEST(LaunchFailures, AMessageNamingALongPathFitsTheScreen) {
    TempDir top;
    const std::string deep = top.path() +
                             "/a-rather-long-directory-name-for-the-games"
                             "/another-long-directory-for-the-install/and-one-more-level";
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(QUILLANE_BINARY, deep + "/quillane-setup");
    chmod((deep + "/quillane-setup").c_str(), 0755);
    struct Case {
        const char *what;
        std::string env;                 // an environment entry, or empty
        std::vector<std::string> args;   // the program's arguments
        std::vector<std::string> keys;   // what opens the message
        std::string first, middle, last; // the message's lines, the long one in the middle
    };
    const std::vector<Case> cases = {
        {"a missing game",
         "",
         {},
         launch_keys,
         "The game",
         deep + "/quillane-vorl",
         "was not found."},
        {"a response file that cannot be created",
         "TEMP=" + deep + "/missing",
         {},
         launch_keys,
         "The response file for the game",
         deep + "/missing/quillane.rsp",
         "could not be created."},
        {"a settings file that cannot be saved",
         "",
         {"-config", deep + "/missing/main.cfg"},
         {"Escape", "Return"},
         "The settings could not be saved:",
         deep + "/missing/main.cfg: ",
         "No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Session s("quillane-setup", false);
        s.UseProgram(deep + "/quillane-setup");
        if (!c.env.empty()) {
            s.SetEnv(c.env);
        }
        s.Start(c.args);
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys(c.keys);
        ASSERT_TRUE(s.WaitFor("ESC=Close")) << s.Report();
        EXPECT_EQ(BoxText(s.Screen(), c.first, c.last), c.first + c.middle + c.last) << s.Report();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("ESC=Close", false)) << s.Report();
        EXPECT_TRUE(s.Running());
    }
}

} // namespace
