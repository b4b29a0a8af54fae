// The built program, run as a user would run it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string program = QUILLANE_BINARY;

// Start-ups that end before the text screen: bad response files and a bad
// game name.
TEST(Program, FatalStartUps) {
    TempDir dir;
    WriteFile(dir / "bad.rsp", "-game \"vorl\n\"");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"@missing.rsp"}, 1, "\nNo such response file!", ""},
        {{"-nogui", "@bad.rsp"},
         255,
         "Found response file bad.rsp!\n",
         "Quotes unclosed in response file 'bad.rsp'\n\n"},
        {{"-nogui", "-game", "Sarvane"}, 255, "", "Invalid parameter - 'Sarvane'\n\n"},
    };
    for (const Case &c : cases) {
        auto result = RunProgram(program, c.args, dir.path());
        std::string what = c.args.empty() ? "(no arguments)" : c.args.back();
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_EQ(result.out, c.out) << what;
        EXPECT_EQ(result.err, c.err) << what;
    }
}

// --help, -h and --version as the first argument answer on standard output
// and end: without a display, before response files are read (a missing one
// would end with status 1) and before the game is chosen.
TEST(Program, HelpAndVersionAnswerWithoutStartingAnything) {
    TempDir dir;
    const std::vector<std::string> no_display = {"DISPLAY", "SDL_VIDEODRIVER"};
    for (const char *option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        auto result = RunProgram(program, {option, "@missing.rsp", "-game", "nothing"}, dir.path(),
                                 no_display);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.rfind("Usage: quillane-setup [OPTION]...", 0), 0u) << result.out;
        for (const char *taken : {"-game NAME", "-config FILE", "-extraconfig FILE", "-nogui",
                                  "-port PORT", "@FILE", "--help", "--version"}) {
            EXPECT_NE(result.out.find(taken), std::string::npos) << taken;
        }
    }
    auto version = RunProgram(program, {"--version", "@missing.rsp"}, dir.path(), no_display);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("quillane-setup ") + QUILLANE_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    // Nothing was written where the program ran.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
