// Fatal errors end the process with status -1 after writing the message.
#include "common/i_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/m_argv.h"
#include "support/test_support.h"

namespace {

TEST(FatalErrorDeathTest, WritesTheMessageAndExitsWithMinusOne) {
    static char prog[] = "prog", nogui[] = "-nogui";
    static char *args[] = {prog, nogui, nullptr};
    arg_count = 2;
    arg_list = args;
    EXPECT_EXIT(I_Error("Invalid parameter - '%s'", "Sarvane"), testing::ExitedWithCode(255),
                "^Invalid parameter - 'Sarvane'\n\n$");
    // A message longer than the bounded copy still reaches standard error whole.
    std::string long_text(2000, 'x');
    EXPECT_EXIT(I_Error("%s!", long_text.c_str()), testing::ExitedWithCode(255),
                long_text + "!\n\n");
}

// In a log that takes both streams, what the program printed before the
// error comes before the message, not after it when the process ends.
TEST(FatalError, ComesAfterWhatWasPrintedBefore) {
    test_support::TempDir dir;
    const std::string log = dir / "log";
    test_support::RunInChild([&] {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) {
            _exit(90);
        }
        static char prog[] = "prog", nogui[] = "-nogui";
        static char *args[] = {prog, nogui, nullptr};
        arg_count = 2;
        arg_list = args;
        printf("Found response file a.rsp!\n"); // buffered: the log is a file
        I_Error("Response file '%s' includes itself", "a.rsp");
    });
    EXPECT_EQ(test_support::ReadFile(log),
              "Found response file a.rsp!\nResponse file 'a.rsp' includes itself\n\n");
}

} // namespace
