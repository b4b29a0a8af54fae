// The built program, run as a user would run it.
#include <gtest/gtest.h>

#include "support/test_support.h"

using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

const std::string program = QUILLANE_BINARY;

TEST(Program, PrintsTheStartUpMessagesInOrder) {
    TempDir dir;
    auto result = RunProgram(
        program, {"-game", "tamsk", "-config", "a.cfg", "-extraconfig", "b.cfg"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\tdefault file: a.cfg\n"
                          "saving config in a.cfg\n"
                          "        extra configuration file: b.cfg\n");
}

TEST(Program, DefaultFilesOfTheChosenGame) {
    TempDir dir;
    auto result = RunProgram(program, {"-game", "orvene"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "saving config in orvene.cfg\n");
}

TEST(Program, ResponseFilesOnTheCommandLine) {
    TempDir dir;
    WriteFile(dir / "good.rsp", "-game sarvane\n-config \"my main.cfg\"");
    WriteFile(dir / "bad.rsp", "-game \"vorl\n\"");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"@good.rsp"},
         0,
         "Found response file good.rsp!\n\tdefault file: my main.cfg\nsaving config in my "
         "main.cfg\n",
         ""},
        {{"@missing.rsp"}, 1, "\nNo such response file!", ""},
        {{"-nogui", "@bad.rsp"},
         255,
         "Found response file bad.rsp!\n",
         "Quotes unclosed in response file 'bad.rsp'\n\n"},
        {{"-nogui", "-game", "Sarvane"}, 255, "", "Invalid parameter - 'Sarvane'\n\n"},
        {{"-game"}, 0, "", ""},
        {{}, 0, "", ""},
    };
    for (const Case &c : cases) {
        auto result = RunProgram(program, c.args, dir.path());
        std::string what = c.args.empty() ? "(no arguments)" : c.args.back();
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_EQ(result.out, c.out) << what;
        EXPECT_EQ(result.err, c.err) << what;
    }
}

} // namespace
