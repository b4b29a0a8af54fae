// Response files that would never end: files that name themselves or each
// other, and paths that are no regular files (a pipe, a device, a
// directory), which must neither hang nor spin.
#include "app/m_response.h"
#include "common/m_argv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/args.h"
#include "support/test_support.h"

using test_support::Args;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

std::vector<std::string> CurrentArgs() {
    return std::vector<std::string>(arg_list, arg_list + arg_count);
}

// The same file named twice side by side is expanded twice; a file named
// by another (not inside its own expansion) is expanded too.
TEST(ResponseFileLoops, RepeatedButNotNestedFilesExpand) {
    TempDir dir;
    WriteFile(dir / "a.rsp", "-a @b.rsp\n");
    WriteFile(dir / "b.rsp", "-b\n");
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Args args({"prog", "@a.rsp", "@a.rsp", "@b.rsp"});
    std::string message;
    testing::internal::CaptureStdout();
    ExpandFailure failure = M_TryExpandResponseFiles(&message);
    testing::internal::GetCapturedStdout();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(failure, ExpandFailure::none) << message;
    EXPECT_EQ(CurrentArgs(), (std::vector<std::string>{"prog", "-a", "-b", "-a", "-b", "-b"}));
}

// Each case ends the real program at once, with the message and status of
// a fatal error, and prints no more than a few "Found" lines.
TEST(ResponseFileLoops, EndlessOrUnreadableFilesStopWithAMessage) {
    struct Case {
        const char *what;
        std::function<void(const TempDir &)> make;
        std::string arg;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"a file naming itself", [](const TempDir &d) { WriteFile(d / "a.rsp", "-x @a.rsp\n"); },
         "@a.rsp", "Response file 'a.rsp' includes itself\n\n"},
        {"two files naming each other",
         [](const TempDir &d) {
             WriteFile(d / "a.rsp", "-x @b.rsp\n");
             WriteFile(d / "b.rsp", "-y @a.rsp\n");
         },
         "@a.rsp", "Response file 'a.rsp' includes itself\n\n"},
        {"the same file through a link",
         [](const TempDir &d) {
             WriteFile(d / "a.rsp", "-x @link.rsp\n");
             std::filesystem::create_symlink("a.rsp", d / "link.rsp");
         },
         "@a.rsp", "Response file 'link.rsp' includes itself\n\n"},
        {"a pipe", [](const TempDir &d) { mkfifo((d / "p.rsp").c_str(), 0600); }, "@p.rsp",
         "Failed to read full contents of 'p.rsp'\n\n"},
        {"a device", [](const TempDir &) {}, "@/dev/zero",
         "Failed to read full contents of '/dev/zero'\n\n"},
        {"a directory", [](const TempDir &d) { std::filesystem::create_directory(d / "d"); }, "@d",
         "Failed to read full contents of 'd'\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir);
        auto result = RunProgram(QUILLANE_BINARY, {"-nogui", c.arg}, dir.path());
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(result.err, c.err);
        size_t found = 0;
        for (size_t at = 0; (at = result.out.find("Found response file", at)) != std::string::npos;
             ++at) {
            ++found;
        }
        EXPECT_LE(found, 3u) << result.out;
    }
}

// A long chain of distinct files, none naming itself, is cut off at the
// limit instead of growing without end.
TEST(ResponseFileLoops, AChainPastTheLimitStops) {
    TempDir dir;
    const int files = RESPONSE_FILE_LIMIT + 5;
    for (int i = 0; i < files; ++i) {
        WriteFile(dir / ("f" + std::to_string(i)), "-n @f" + std::to_string(i + 1) + "\n");
    }
    WriteFile(dir / ("f" + std::to_string(files)), "-end\n");
    auto result = RunProgram(QUILLANE_BINARY, {"-nogui", "@f0"}, dir.path());
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err,
              "More than " + std::to_string(RESPONSE_FILE_LIMIT) + " response files are named\n\n");
}

} // namespace
