// The built program, run as a user would run it.
#include <gtest/gtest.h>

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

} // namespace
