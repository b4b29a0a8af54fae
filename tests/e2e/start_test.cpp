// Starting a game as a user does it: the start window of each game from the
// main menu, the level selector, F2's level warp, and what the game finds in
// its response file after F10.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The stand-in game beside the program, under the family's name.
void InstallGame(const Session &s, const std::string &name) {
    // Without the execute bit the tool could not run the script. The mode is set second because
    // chmod needs an existing file.
    WriteFile(s.bin() / name, e2e::fake_game);
    chmod((s.bin() / name).c_str(), 0755);
}

// Down from the first entry of the main menu to "Start a Network Game".
const std::vector<std::string> to_start_entry = {"Down", "Down", "Down", "Down",
                                                 "Down", "Down", "Down"};

// This looks at the screen once and does not wait. Call it after a WaitFor on something drawn
// together with the text, above all when the text is expected to be absent.
bool Shows(const Session &s, const std::string &text) {
    return s.Screen().find(text) != std::string::npos;
}

TEST(StartWindow, EachGameShowsItsRowsAndStartsAServer) {
    // One run per game. The field first_skill is the skill shown when the window opens, which is
    // not the first in the list: each case expects -skill 3. The field rsp is the complete
    // response file, so the order of its lines matters too.
    struct Case {
        std::string game, executable;
        std::vector<std::string> data_files;
        std::string shown_game; // the selector's text
        bool has_class;
        std::string first_skill, warp;
        std::string rsp;
    };
    // For Vorl both data files are present and Vorl II is preselected; its file is VORL2.WAD on
    // disk but vorl2.wad in the response file. Orvene has no data file and still gets a default
    // name. A level such as MAP01 becomes one number after -warp, E1M1 becomes two.
    const Case cases[] = {
        {"vorl",
         "quillane-vorl",
         {"vorl.wad", "VORL2.WAD"},
         "Vorl II",
         false,
         "Hurt me plenty.",
         "MAP01",
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n-server\n-port 2342\n-game\nvorl\n"},
        {"sarvane",
         "quillane-sarvane",
         {"sarvane1.wad"},
         "Sarvane Shareware",
         false,
         "Bringest them oneth",
         "E1M1",
         "-iwad sarvane1.wad\n-skill 3\n-warp 1 1\n-server\n-port 2342\n-game\nsarvane\n"},
        {"tamsk",
         "quillane-tamsk",
         {"tamsk.wad"},
         "Tamsk",
         true,
         "Warrior",
         "MAP01",
         "-iwad tamsk.wad\n-skill 3\n-class 0\n-warp 1\n-server\n-port 2342\n-game\ntamsk\n"},
        {"orvene",
         "quillane-orvene",
         {},
         "Orvene",
         false,
         "Veteran",
         "MAP01",
         "-iwad orvene1.wad\n-skill 3\n-warp 1\n-server\n-port 2342\n-game\norvene\n"},
    };
    for (const Case &c : cases) {
        Session s("quillane-setup", false);
        InstallGame(s, c.executable);
        for (const std::string &file : c.data_files) {
            WriteFile(s.work() / file, "data");
        }
        s.Start({"-game", c.game});
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys(to_start_entry);
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Start multiplayer game")) << c.game << s.Report();
        // The title alone does not prove that the rows are drawn. The checks below do not wait, so
        // the level is awaited first.
        ASSERT_TRUE(s.WaitFor(c.warp)) << c.game << s.Report();
        for (const char *row :
             {"Game", "Skill", "Level warp", "Game type", "Time limit", "minutes",
              "Monster options", "Monsters enabled", "Fast monsters", "Respawning monsters",
              "Advanced", "UDP port", "2342", "Register with master server",
              "Add extra parameters...", "W=Add WADs", "F10=Start", "ESC=Close"}) {
            EXPECT_TRUE(Shows(s, row)) << c.game << ": " << row << "\n" << s.Screen();
        }
        EXPECT_TRUE(Shows(s, "F1=Help")) << c.game << s.Screen();
        EXPECT_TRUE(Shows(s, c.shown_game)) << c.game << s.Screen();
        EXPECT_TRUE(Shows(s, c.first_skill)) << c.game << s.Screen();
        // Comparing with the flag also demands that the row is absent for games without classes.
        EXPECT_EQ(Shows(s, "Character class"), c.has_class) << c.game;
        s.Keys({"F10"});
        EXPECT_EQ(s.Wait(), 0) << c.game << s.Report();
        // The tool's own -game argument comes after everything the window contributes, on two
        // lines, whereas the window writes an option and its value on one.
        EXPECT_EQ(ReadFile(s.record() / "rsp"), c.rsp) << c.game;
        EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
    }
}

TEST(StartWindow, TheLevelSelectorChoosesTheWarp) {
    Session s;
    WriteFile(s.work() / "vorl2.wad", "data");
    // The port differs from 2342, which the window shows without this argument, so finding 2400
    // proves that it was taken over.
    s.Start({"-port", "2400"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys(to_start_entry);
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Start multiplayer game")) << s.Report();
    // The tool's own port is the server's.
    EXPECT_TRUE(Shows(s, "2400")) << s.Screen();
    // One game: a label, so the skill list has the focus; then the level
    // warp button.
    s.Keys({"Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level")) << s.Report();
    EXPECT_TRUE(Shows(s, "MAP01")) << s.Screen();
    EXPECT_TRUE(Shows(s, "MAP32")) << s.Screen();
    EXPECT_FALSE(Shows(s, "MAP33")) << s.Screen();
    // Third map of the second column.
    s.Keys({"Down", "Down", "Right", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level", false)) << s.Report();
    // Two Downs go from MAP01 to MAP03, and Right moves one column of ten maps further: MAP13,
    // which ends up as -warp 13.
    ASSERT_TRUE(s.WaitFor("MAP13")) << s.Report();
    // Monsters off, deathmatch, ten minutes.
    s.Keys({"Down", "Return", "Down", "Return"});
    // The time limit is the next row. The first Return begins the input and the last one accepts
    // it.
    s.Keys({"Down", "Return", "1", "0", "Return"});
    // The next row that takes the focus is "Monsters enabled", and the space bar clears it. Its
    // effect is checked through -nomonsters in the response file.
    s.Keys({"Down", "space"});
    ASSERT_TRUE(s.WaitFor("10 minutes")) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    // The port appears once, among the server's options; the tool's own -port is not repeated at
    // the end as -game is in the test above.
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-iwad vorl2.wad\n-skill 3\n-nomonsters\n-warp 13\n"
                                            "-server\n-port 2400\n-deathmatch\n-timer 10\n");
}

TEST(LevelWarp, F2OpensItWithoutTheServerRows) {
    Session s("quillane-setup", false);
    InstallGame(s, "quillane-sarvane");
    WriteFile(s.work() / "sarvane.wad", "data");
    s.Start({"-game", "sarvane"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
    ASSERT_TRUE(s.WaitFor("E1M1")) << s.Report();
    // These rows belong to the server window only. Their absence means something because the level
    // has already been awaited, so the window is drawn.
    for (const char *row :
         {"Game type", "Time limit", "UDP port", "Advanced", "Register with master server"}) {
        EXPECT_FALSE(Shows(s, row)) << row << "\n" << s.Screen();
    }
    EXPECT_TRUE(Shows(s, "Sarvane")) << s.Screen();
    // The sixth episode of the retail game holds three maps.
    s.Keys({"Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level")) << s.Report();
    EXPECT_TRUE(Shows(s, "E6M3")) << s.Screen();
    EXPECT_FALSE(Shows(s, "E6M4")) << s.Screen();
    // Here a column is an episode: five Rights go from E1 to E6 and two Downs from the first map
    // to the third, giving -warp 6 3.
    s.Keys({"Right", "Right", "Right", "Right", "Right", "Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level", false)) << s.Report();
    ASSERT_TRUE(s.WaitFor("E6M3")) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(ReadFile(s.record() / "rsp"),
              "-iwad sarvane.wad\n-skill 3\n-warp 6 3\n-game\nsarvane\n");
}

TEST(LevelWarp, ChoosingAnotherGameRenamesTheSkillsAndItsLevels) {
    Session s;
    // Both files belong to the Vorl family, so the main menu comes up without "Select game" and
    // the choice is made in the window's own game list.
    WriteFile(s.work() / "vorl.wad", "data");
    WriteFile(s.work() / "bimm.wad", "data");
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Hurt me plenty.")) << s.Report();
    // The game list has the focus: its second entry.
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("Bimm Quest")) << s.Report();
    s.Keys({"Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Gobs of goo")) << s.Report();
    // The focus is still on the game list; the skill and the level warp follow below it.
    s.Keys({"Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level")) << s.Report();
    // The levels are those of the newly chosen game: one episode of five maps.
    EXPECT_TRUE(Shows(s, "E1M5")) << s.Screen();
    EXPECT_FALSE(Shows(s, "E1M6")) << s.Screen();
    EXPECT_FALSE(Shows(s, "E2M1")) << s.Screen();
    s.Keys({"Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Select level", false)) << s.Report();
    ASSERT_TRUE(s.WaitFor("E1M5")) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    // Only the skill's name changed with the game; its number is still 3.
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-iwad bimm.wad\n-skill 3\n-warp 1 5\n");
}

TEST(LevelWarp, EscapeGoesBackToTheMainMenu) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
    // No data file: the family's own, as a label.
    EXPECT_TRUE(Shows(s, "│ Game        Vorl")) << s.Screen();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Level Warp", false)) << s.Report();
    EXPECT_TRUE(Shows(s, "Main Menu"));
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    // Nothing was changed in the window, so these are its defaults, with vorl.wad named although
    // no such file was found.
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-iwad vorl.wad\n-skill 3\n-warp 1 1\n");
}

TEST(StartWindow, AGameThatCannotStartLeavesTheUserInTheWindow) {
    struct Case {
        const char *what;
        bool with_game;
        bool bad_temp;
        const char *said;
    };
    // Each case breaks one thing only: the first has a usable temporary directory but no game, the
    // second a game but nowhere to write the response file.
    const Case cases[] = {
        {"no game", false, false, "was not found."},
        {"no response file", true, true, "could not be created."},
    };
    for (const Case &c : cases) {
        Session s("quillane-setup", c.with_game);
        if (c.bad_temp) {
            // The directory "missing" is not created, so a file inside it cannot be created
            // either.
            s.SetEnv("TEMP=" + (s.temp() / "missing"));
        }
        s.Start();
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys({"F2"});
        ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
        s.Keys({"F10"});
        ASSERT_TRUE(s.WaitFor(c.said)) << c.what << s.Report();
        s.Keys({"Escape"});
        // Escape must close only the message. The level warp window behind it has to stay open and
        // the program running.
        ASSERT_TRUE(s.WaitFor(c.said, false)) << c.what << s.Report();
        EXPECT_TRUE(Shows(s, "Level Warp")) << c.what;
        EXPECT_TRUE(s.Running()) << c.what;
        // A launch that fails must not save the settings, unlike the successful one below.
        EXPECT_FALSE(Exists(s.work() / "default.cfg")) << c.what;
        EXPECT_FALSE(Exists(s.temp() / "quillane.rsp")) << c.what;
        // Once the game is there, the same window starts it and saves.
        if (!c.with_game) {
            // The game is installed while the tool is running, so the next F10 succeeds only if
            // the game is looked for again at each attempt.
            WriteFile(s.bin() / "quillane-vorl", e2e::fake_game);
            chmod((s.bin() / "quillane-vorl").c_str(), 0755);
            s.Keys({"F10"});
            EXPECT_EQ(s.Wait(), 0) << s.Report();
            EXPECT_EQ(ReadFile(s.record() / "rsp"), "-iwad vorl.wad\n-skill 3\n-warp 1 1\n");
            EXPECT_TRUE(Exists(s.work() / "default.cfg"));
            EXPECT_TRUE(Exists(s.work() / "quillane-vorl.cfg"));
        }
    }
}

// Keys that type a text made of lower-case letters, digits, '.', '-' and
// blanks.
std::vector<std::string> Typing(const std::string &text) {
    std::vector<std::string> keys;
    for (char c : text) {
        // Keys takes names of keys, not characters, so punctuation and blanks need their names:
        // "a.b c" becomes a, period, b, space, c. Any other character is passed on as it is, so a
        // new punctuation mark needs its own branch here.
        keys.push_back(c == '.'   ? "period"
                       : c == '-' ? "minus"
                       : c == ' ' ? "space"
                                  : std::string(1, c));
    }
    return keys;
}

TEST(LevelWarp, ExtraParametersAndWadsReachTheGame) {
    Session s;
    s.Start({"-nogui"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
    s.Keys({"w"});
    // The window covers the action that opened it.
    ASSERT_TRUE(s.WaitFor("W=Add WADs", false)) << s.Report();
    // "W=Add WADs" contains this text as well, so the check proves the window is open only because
    // that action is already gone from the screen.
    ASSERT_TRUE(Shows(s, "Add WADs")) << s.Report();
    // The second slot only.
    s.Keys({"Down", "Return"});
    // Return has opened the slot for input; the Return after the text accepts it. The first slot
    // stays empty and must leave no trace after -file.
    s.Keys(Typing("my maps.wad"));
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("my maps.wad")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("my maps.wad", false)) << s.Report();
    // "Add extra parameters..." is the last row, five below the skill.
    s.Keys({"Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Extra command line parameters")) << s.Report();
    s.Keys({"Return"});
    s.Keys(Typing("-nomusic"));
    // The first Return accepts "-nomusic"; two Downs then skip the second slot, so an empty one
    // lies between the two that are filled.
    s.Keys({"Return", "Down", "Down", "Return"});
    s.Keys(Typing("-turbo 50"));
    s.Keys({"Return"});
    ASSERT_TRUE(s.WaitFor("-turbo 50")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Extra command line parameters", false)) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    // The extra parameters come first and are copied as typed, so "-turbo 50" stays unquoted and
    // can be read as an option with its value. A WAD's name is a single argument and is quoted for
    // its blank. The tool's own -nogui comes last.
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-nomusic\n-turbo 50\n-iwad vorl.wad\n-skill 3\n"
                                            "-warp 1 1\n-file\n\"my maps.wad\"\n-nogui\n");
}

TEST(StartUp, ABadPortEndsTheProgramBeforeAnyWindow) {
    TempDir dir;
    // Valid ports run from 1 to 65535: the first two values lie just outside, the third has a
    // letter after its digits, and the last is empty.
    for (const char *port : {"0", "65536", "12x", ""}) {
        auto result = RunProgram(QUILLANE_BINARY, {"-nogui", "-port", port}, dir.path(),
                                 {"DISPLAY=:99999", "SDL_VIDEODRIVER"});
        EXPECT_EQ(result.status, 255) << port;
        // The message must be about the port and nothing else. If a window were tried first, the
        // unusable display would produce a different error.
        EXPECT_EQ(result.err, std::string("Invalid parameter - '") + port + "'\n\n") << port;
    }
}

} // namespace
