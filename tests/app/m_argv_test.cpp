// The argument vector: option search and the expansion of response files.
#include "app/m_response.h"
#include "common/m_argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/args.h"
#include "support/test_support.h"

using test_support::Args;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Copies the global vector into strings so that a test can compare the whole result at once.
std::vector<std::string> CurrentArgs() {
    std::vector<std::string> out;
    for (int i = 0; i < arg_count; ++i) {
        out.emplace_back(arg_list[i]);
    }
    // The entry after the last argument must be a null pointer, as in main's argv, even after the
    // vector has grown.
    EXPECT_EQ(arg_list[arg_count], nullptr);
    return out;
}

// Expands one file placed between two groups of plain arguments. The result is copied into strings
// before the local directory and argument holder are destroyed.
std::vector<std::string> Expand(const std::string &contents, std::vector<std::string> before = {},
                                std::vector<std::string> after = {}) {
    TempDir dir;
    WriteFile(dir / "a.rsp", contents);
    std::vector<std::string> all = {"prog"};
    all.insert(all.end(), before.begin(), before.end());
    all.push_back("@" + (dir / "a.rsp"));
    all.insert(all.end(), after.begin(), after.end());
    Args args(all);
    // Expansion prints a "Found response file" line, which is captured here to keep it out of the
    // test's output.
    testing::internal::CaptureStdout();
    M_ExpandResponseFiles();
    testing::internal::GetCapturedStdout();
    return CurrentArgs();
}

TEST(ResponseFile, ExpandsInPlaceKeepingTheOtherArguments) {
    EXPECT_EQ(Expand("-config \"my file.cfg\"\n", {}, {"-game", "vorl"}),
              (std::vector<std::string>{"prog", "-config", "my file.cfg", "-game", "vorl"}));
}

// A quote opens a quoted token only at a token's start: "quoted"letters gives two tokens, while
// in"side"quotes stays one and keeps its quotes. An empty pair still yields an empty argument.
TEST(ResponseFile, Tokenising) {
    struct Case {
        const char *contents;
        std::vector<std::string> tokens;
    } cases[] = {
        {" \t\r\n\v\f ", {}},
        {"\"quoted\"letters", {"quoted", "letters"}},
        {"a \"\" b", {"a", "", "b"}},
        {"last", {"last"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"in\"side\"quotes", {"in\"side\"quotes"}},
        {"\"spaces  inside\" x", {"spaces  inside", "x"}},
    };
    for (const Case &c : cases) {
        // The neighbours on both sides show that a file of only white space removes its own
        // argument and nothing else.
        std::vector<std::string> expected = {"prog", "-before"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        expected.push_back("-after");
        EXPECT_EQ(Expand(c.contents, {"-before"}, {"-after"}), expected) << c.contents;
    }
}

TEST(ResponseFile, GrowsBeyondAHundredArguments) {
    std::string contents;
    for (int i = 0; i < 500; ++i) {
        contents += "arg" + std::to_string(i) + "\n";
    }
    std::vector<std::string> result = Expand(contents, {}, {"-tail"});
    // prog, 500 tokens and -tail make 502. The assertion stops the test before the fixed indexes
    // below could run past a shorter result.
    ASSERT_EQ(result.size(), 502u);
    EXPECT_EQ(result[1], "arg0");
    EXPECT_EQ(result[500], "arg499");
    EXPECT_EQ(result[501], "-tail");
}

TEST(ResponseFile, FirstTokenIsNotExpandedAgainButLaterOnesAre) {
    TempDir dir;
    WriteFile(dir / "inner.rsp", "-inner\n");
    const std::string inner = "@" + (dir / "inner.rsp");
    // The inner file is named first and last: the first mention stays as literal text, the last is
    // replaced by -inner, so only one "Found" line is printed for it.
    WriteFile(dir / "outer.rsp", inner + " -mid " + inner + "\n");
    Args args({"prog", "@" + (dir / "outer.rsp")});
    testing::internal::CaptureStdout();
    M_ExpandResponseFiles();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CurrentArgs(), (std::vector<std::string>{"prog", inner, "-mid", "-inner"}));
    EXPECT_EQ(printed, "Found response file " + (dir / "outer.rsp") + "!\nFound response file " +
                           (dir / "inner.rsp") + "!\n");
}

TEST(ResponseFileDeathTest, BadFilesAreFatal) {
    TempDir dir;
    struct Case {
        const char *contents;
        const char *message;
    } cases[] = {
        {"a \"spans\nlines\"", "Quotes unclosed in response file '"},
        {"a \"never closed", "Quotes unclosed in response file '"},
        {"a \"", "Quotes unclosed in response file '"},
    };
    for (const Case &c : cases) {
        WriteFile(dir / "bad.rsp", c.contents);
        // The statement runs in a child process, so the exit doesn't end the test run.
        EXPECT_EXIT(
            {
                Args args({"prog", "-nogui", "@" + (dir / "bad.rsp")});
                M_ExpandResponseFiles();
            },
            testing::ExitedWithCode(test_support::fatal_error_status), c.message);
    }
    EXPECT_EXIT(
        {
            Args args({"prog", "-nogui", "@" + dir.path()});
            M_ExpandResponseFiles();
        },
        testing::ExitedWithCode(test_support::fatal_error_status),
        "Failed to read full contents of '");
    // A missing file ends with status 1, unlike the fatal error status of the cases above.
    EXPECT_EXIT(
        {
            Args args({"prog", "@" + (dir / "missing.rsp")});
            M_ExpandResponseFiles();
        },
        testing::ExitedWithCode(1), "");
}

TEST(FindArg, SearchRules) {
    Args args({"-config", "-NoGui", "-game", "tamsk", "-config"});
    // The second argument is how many values must follow the option. Index 4 has none after it,
    // and a match at index 0 looks the same as not found.
    EXPECT_EQ(M_FindArg("-config", 1), 0) << "index 0 and a last argument without value";
    EXPECT_EQ(M_FindArg("-config", 0), 4);
    EXPECT_EQ(M_FindArg("-nogui", 0), 1);
    EXPECT_EQ(M_HasArg("-NOGUI"), 1);
    EXPECT_EQ(M_FindArg("-GAME", 1), 2);
    // With five arguments, -game at index 2 has exactly two after it, so asking for three gives 0.
    EXPECT_EQ(M_FindArg("-game", 2), 2);
    EXPECT_EQ(M_FindArg("-game", 3), 0);
    EXPECT_EQ(M_HasArg("-port"), 0);
}

} // namespace
