// The setup tool as a user meets it: choosing the game, the main menu,
// quitting with or without saving, launching the game, the hidden keys.
#include <gtest/gtest.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::Exists;
using test_support::WriteFile;

namespace {

// The trailing slash lets a file name be appended directly, as in fixtures + "vorl-default.cfg".
const std::string fixtures = std::string(QUILLANE_TEST_DATA) + "/config/";

// With no data file in the work directory and no -game argument, the tool falls back to Vorl and
// must not stop to ask.
TEST(Startup, WithoutDataFilesVorlsMainMenuComesUp) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    EXPECT_EQ(s.Screen().find("Select game"), std::string::npos);
    EXPECT_NE(s.Screen().find("Save parameters and launch VORL"), std::string::npos);
    EXPECT_NE(s.Screen().find(" Quillane Vorl Setup ver 2.3.0"), std::string::npos);
    EXPECT_NE(s.Screen().find("F1=Help"), std::string::npos);
    EXPECT_EQ(s.WindowName(), "Quillane Vorl Setup ver 2.3.0");
}

// The two names differ in case on purpose, so both spellings have to be recognised. Tamsk's file
// is written first, yet Vorl must be listed first, so the order cannot come from the order of
// creation.
TEST(Startup, TwoInstalledGamesAreOfferedInTableOrder) {
    Session s;
    WriteFile(s.work() / "TAMSK.WAD", "data");
    WriteFile(s.work() / "vorl.wad", "data");
    s.Start();
    ASSERT_TRUE(s.WaitFor("Select game")) << s.Report();
    // Both positions come from one copy of the screen, so they can be compared. The frame line
    // before each name ties the match to a row of the list. A missing Tamsk would give npos, the
    // largest size_t, and still satisfy EXPECT_LT, which is why both are checked against npos
    // first.
    const std::string screen = s.Screen();
    size_t vorl = screen.find("│ Vorl"), tamsk = screen.find("│ Tamsk");
    EXPECT_NE(vorl, std::string::npos) << screen;
    EXPECT_NE(tamsk, std::string::npos) << screen;
    EXPECT_LT(vorl, tamsk);
    EXPECT_EQ(screen.find("Sarvane"), std::string::npos);
    EXPECT_EQ(screen.find("Orvene"), std::string::npos);
    EXPECT_EQ(screen.find("Main Menu"), std::string::npos);
    // The cursor begins on Vorl, so one Down reaches Tamsk.
    s.Keys({"Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch Tamsk")) << s.Report();
    EXPECT_NE(s.Screen().find(" Quillane Tamsk Setup ver 2.3.0"), std::string::npos);
    EXPECT_EQ(s.WindowName(), "Quillane Tamsk Setup ver 2.3.0");
}

TEST(Startup, OneInstalledGameIsChosenWithoutAsking) {
    Session s;
    WriteFile(s.work() / "sarvane1.wad", "data");
    s.Start();
    ASSERT_TRUE(s.WaitFor("Save parameters and launch Sarvane")) << s.Report();
    EXPECT_EQ(s.Screen().find("Select game"), std::string::npos);
}

// Both halves install two games, which would normally bring up the selector. Only the lower-case
// program name skips it, and it does so although neither data file belongs to Orvene.
TEST(Startup, TheProgramsOwnNameChoosesTheGameCaseSensitively) {
    {
        Session s("quillane-orvene-setup");
        WriteFile(s.work() / "vorl.wad", "data");
        WriteFile(s.work() / "tamsk.wad", "data");
        s.Start();
        ASSERT_TRUE(s.WaitFor("Save parameters and launch ORVENE!")) << s.Report();
        EXPECT_EQ(s.Screen().find("Select game"), std::string::npos);
    }
    {
        Session s("QUILLANE-ORVENE-SETUP");
        WriteFile(s.work() / "vorl.wad", "data");
        WriteFile(s.work() / "tamsk.wad", "data");
        s.Start();
        ASSERT_TRUE(s.WaitFor("Select game")) << s.Report();
    }
}

TEST(Startup, PrintsWhichFilesItUsesInOrder) {
    Session s;
    // Inside a response file a quoted name keeps its blank as one argument, and a line break
    // separates arguments just as a blank does.
    WriteFile(s.work() / "a.rsp", "-config \"my main.cfg\"\n-extraconfig b.cfg");
    s.Start({"-game", "tamsk", "@a.rsp"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    EXPECT_EQ(s.Wait(), 0);
    // The whole output is compared, so the order of the lines and their indentation count: a tab
    // before the default file, eight spaces before the extra one.
    EXPECT_EQ(s.Out(), "Found response file a.rsp!\n"
                       "\tdefault file: my main.cfg\n"
                       "saving config in my main.cfg\n"
                       "        extra configuration file: b.cfg\n");
    EXPECT_TRUE(Exists(s.work() / "my main.cfg"));
    EXPECT_TRUE(Exists(s.work() / "b.cfg"));
    // The names given by -config and -extraconfig take the place of the game's own, so no
    // tamsk.cfg may appear beside them.
    EXPECT_FALSE(Exists(s.work() / "tamsk.cfg"));
}

TEST(Quitting, NoLeavesTheFilesUnwritten) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    // The dialog opens on the answer that saves; Down moves to the one that does not.
    s.Keys({"Down", "Return"});
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_FALSE(Exists(s.work() / "quillane-vorl.cfg"));
}

TEST(Quitting, YesWritesBothFilesWithTheDefaults) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    EXPECT_EQ(s.Wait(), 0);
    // Whole files are compared, so a changed default or a change in layout needs new fixtures. The
    // launch test below compares against the same two.
    EXPECT_EQ(ReadFile(s.work() / "default.cfg"), ReadFile(fixtures + "vorl-default.cfg"));
    EXPECT_EQ(ReadFile(s.work() / "quillane-vorl.cfg"),
              ReadFile(fixtures + "vorl-quillane-vorl.cfg"));
}

TEST(Quitting, EscapeInTheDialogReturnsToTheMenu) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Escape"});
    // With false as second argument, WaitFor waits for the text to go away. The program redraws in
    // its own time, so looking at the screen right after the key could still find the dialog.
    ASSERT_TRUE(s.WaitFor("Exiting setup.", false)) << s.Screen();
    EXPECT_NE(s.Screen().find("Main Menu"), std::string::npos);
    EXPECT_TRUE(s.Running());
}

TEST(Launching, SavesRunsTheGameWithTheOwnArgumentsAndEnds) {
    Session s;
    s.Start({"-game", "vorl", "-nosound", "two words"});
    ASSERT_TRUE(s.WaitFor("Save parameters and launch VORL")) << s.Report();
    // Six Downs lead from the first entry of the main menu to the launch entry. An entry added
    // above it shifts this count, and the same key lists in the other end-to-end tests.
    s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    EXPECT_EQ(s.Wait(), 0) << s.Screen();
    // The game gets a single argument, the response file's path after an @; the tool's own
    // arguments travel inside that file.
    EXPECT_EQ(ReadFile(s.record() / "args"), "@" + (s.temp() / "quillane.rsp") + "\n");
    // Each argument stands on its own line in the order given, and the one with a blank is quoted
    // again so that the game reads it back as one.
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-game\nvorl\n-nosound\n\"two words\"\n");
    EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
    EXPECT_EQ(ReadFile(s.work() / "default.cfg"), ReadFile(fixtures + "vorl-default.cfg"));
    EXPECT_EQ(ReadFile(s.work() / "quillane-vorl.cfg"),
              ReadFile(fixtures + "vorl-quillane-vorl.cfg"));
}

TEST(HiddenKeys, TheSequenceSwitchesToTheAlternativeLayout) {
    Session s;
    s.Start();
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    // A wrong key in the middle means starting again from the first key.
    // An incomplete sequence leaves its Enter to the menu, which opens the
    // page its cursor is on; a complete one would show its message instead.
    for (const std::vector<std::string> &attempt :
         {std::vector<std::string>{"Up", "Up", "Down", "x", "Down", "Left", "Right", "Left",
                                   "Right", "b", "a", "Return"},
          std::vector<std::string>{"Up", "Up", "Up", "Down", "Down", "Left", "Right", "Left",
                                   "Right", "b", "a", "Return"}}) {
        // The first attempt has an x where the second Down belongs. The second has one Up too
        // many: its last eleven keys are the full sequence, so a matcher that only compared the
        // latest keys would accept it, while one that starts over at the wrong third Up does not.
        s.Keys(attempt);
        ASSERT_TRUE(s.WaitFor("ESC=Close")) << s.Report();
        EXPECT_EQ(s.Screen().find("☺"), std::string::npos) << s.Screen();
        s.Keys({"Escape"});
        ASSERT_TRUE(s.WaitFor("ESC=Close", false)) << s.Report();
    }
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    EXPECT_EQ(s.Screen().find("☺"), std::string::npos);
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.", false)) << s.Report();
    s.Keys({"Up", "Up", "Down", "Down", "Left", "Right", "Left", "Right", "b", "a", "Return"});
    ASSERT_TRUE(s.WaitFor("☺")) << s.Report();
    // The first Escape closes the message and the second opens the quit dialog. Waiting in between
    // keeps the second from arriving while the message is still up.
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("☺", false));
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("Exiting setup.")) << s.Report();
    s.Keys({"Return"});
    EXPECT_EQ(s.Wait(), 0);
    const std::string main = ReadFile(s.work() / "default.cfg");
    const std::string extra = ReadFile(s.work() / "quillane-vorl.cfg");
    // The strings include the padding between name and value, and the line break at the end keeps
    // a value such as 17 from matching 170. The alternative layout reaches both files, so each is
    // searched for its own settings.
    for (const char *line :
         {"key_up                        17\n", "key_down                      31\n",
          "key_strafeleft                30\n"}) {
        EXPECT_NE(main.find(line), std::string::npos) << line;
    }
    for (const char *line :
         {"key_multi_msgplayer1          34\n",
          "snd_dmxoption                 \"-opl3 -reverse\"\n", "novert                        1\n",
          "png_screenshots               1\n", "vanilla_demo_limit            0\n"}) {
        EXPECT_NE(extra.find(line), std::string::npos) << line;
    }
}

TEST(Failures, FatalStartUpErrorsEndWithStatus255) {
    {
        Session s;
        // The game's name is matched with its case: "vorl" is accepted elsewhere in these tests,
        // "Vorl" is not.
        s.Start({"-nogui", "-game", "Vorl"});
        EXPECT_EQ(s.Wait(), 255);
        EXPECT_EQ(s.Err(), "Invalid parameter - 'Vorl'\n\n");
    }
    {
        Session s;
        // The environment has to be set before Start, since the program receives it when it is
        // started.
        s.SetEnv("SDL_VIDEODRIVER=no-such-driver");
        s.Start({"-game", "vorl"});
        EXPECT_EQ(s.Wait(), 255);
        EXPECT_EQ(s.Err(), "Failed to initialize GUI\n");
    }
}

// The terminal asked for where there is none: why, in one line before the
// failure; and no hint of the terminal back end where SDL fails off one.
TEST(Failures, TheTerminalAskedForWithoutOneSaysWhyFirst) {
    {
        Session s;
        s.SetEnv("GLYPHDECK_BACKEND=terminal");
        s.Start({"-game", "vorl"});
        EXPECT_EQ(s.Wait(), 255);
        EXPECT_EQ(s.Err(), "The terminal interface needs a terminal on standard input.\n"
                           "Failed to initialize GUI\n");
    }
    {
        Session s;
        s.SetEnv("GLYPHDECK_BACKEND=sdl");
        s.SetEnv("SDL_VIDEODRIVER=no-such-driver");
        s.Start({"-game", "vorl"});
        EXPECT_EQ(s.Wait(), 255);
        EXPECT_EQ(s.Err(), "Failed to initialize GUI\n");
    }
}

} // namespace
