// Fatal errors end the process with status -1 after writing the message.
#include "common/i_system.h"

#include <gtest/gtest.h>

#include "common/m_argv.h"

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

} // namespace
