// Fatal errors end the process with status -1 after writing the message.
#include "common/i_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/m_argv.h"
#include "support/test_support.h"

namespace {

#ifdef _WIN32
// Windows writes text streams with CR LF line ends: the streams the tests
// read are binary, so that they hold the lines as the program wrote them.
const int binary_flag = O_BINARY;
void BinaryStderr() {
    _setmode(_fileno(stderr), O_BINARY);
}
#else
const int binary_flag = 0;
void BinaryStderr() {}
#endif

TEST(FatalErrorDeathTest, WritesTheMessageAndExitsWithMinusOne) {
    static char prog[] = "prog", nogui[] = "-nogui";
    static char *args[] = {prog, nogui, nullptr};
    arg_count = 2;
    arg_list = args;
    BinaryStderr();
    EXPECT_EXIT(I_Error("Invalid parameter - '%s'", "Sarvane"),
                testing::ExitedWithCode(test_support::fatal_error_status),
                "^Invalid parameter - 'Sarvane'\n\n$");
    // A message longer than the bounded copy still reaches standard error whole.
    std::string long_text(2000, 'x');
    EXPECT_EXIT(I_Error("%s!", long_text.c_str()),
                testing::ExitedWithCode(test_support::fatal_error_status), long_text + "!\n\n");
}

// In a child: both streams into the log args[0], something printed, then a
// fatal error.
TEST_CHILD_CASE(PrintThenFail) {
    const int fd = open(args[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC | binary_flag, 0600);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) {
        return 90;
    }
    static char prog[] = "prog", nogui[] = "-nogui";
    static char *argv[] = {prog, nogui, nullptr};
    arg_count = 2;
    arg_list = argv;
    printf("Found response file a.rsp!\n"); // buffered: the log is a file
    I_Error("Response file '%s' includes itself", "a.rsp");
    return 0;
}

// In a log that takes both streams, what the program printed before the
// error comes before the message, not after it when the process ends.
TEST(FatalError, ComesAfterWhatWasPrintedBefore) {
    test_support::TempDir dir;
    const std::string log = dir / "log";
    EXPECT_EQ(test_support::RunChildCase("PrintThenFail", {log}), test_support::fatal_error_status);
    EXPECT_EQ(test_support::ReadFile(log),
              "Found response file a.rsp!\nResponse file 'a.rsp' includes itself\n\n");
}

} // namespace
