// The "-port" option: valid ports are taken, anything else ends the program
// with the fatal error of a bad parameter.
#include "common/m_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/m_argv.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunChildCase;
using test_support::TempDir;

namespace {

// In a child: M_PortOption over the arguments args[2...], standard output
// into the file args[0] and standard error into args[1]; prints the port
// on success. The files are binary, so that on Windows too they hold the
// lines as the program wrote them.
TEST_CHILD_CASE(PrintPortOption) {
    if (!freopen(args[0].c_str(), "wb", stdout) || !freopen(args[1].c_str(), "wb", stderr)) {
        return 127;
    }
    std::vector<std::string> all = {"quillane-setup", "-nogui"};
    all.insert(all.end(), args.begin() + 2, args.end());
    test_support::SetArgs(all);
    printf("%d", M_PortOption());
    return 0;
}

// Runs M_PortOption in a child over the arguments; its exit status and what
// it wrote on standard error and output.
struct Outcome {
    int status;
    std::string err;
    std::string out;
};

Outcome PortOf(const std::vector<std::string> &args) {
    TempDir dir;
    const std::string out = dir / "out", err = dir / "err";
    std::vector<std::string> child_args = {out, err};
    child_args.insert(child_args.end(), args.begin(), args.end());
    const int status = RunChildCase("PrintPortOption", child_args);
    return {status, ReadFile(err), ReadFile(out)};
}

TEST(PortOption, TakesOnlyWholeNumbersFromOneTo65535) {
    struct Case {
        std::vector<std::string> args;
        int port; // -1: refused
    };
    const Case cases[] = {
        {{}, 0},
        {{"-port"}, 0}, // no value after it: not given
        {{"-port", "2343"}, 2343},
        {{"-PORT", "1"}, 1},
        {{"-port", "65535"}, 65535},
        {{"-port", "00080"}, 80},
        {{"-port", "7000", "-port", "abc"}, 7000}, // the first one counts
        {{"-port", "0"}, -1},
        {{"-port", "65536"}, -1},
        {{"-port", "99999999999999999999"}, -1},
        {{"-port", "-5"}, -1},
        {{"-port", "+5"}, -1},
        {{"-port", " 80"}, -1},
        {{"-port", "80 "}, -1},
        {{"-port", "12ab"}, -1},
        {{"-port", "0x50"}, -1},
        {{"-port", ""}, -1},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &a : c.args) {
            shown += "[" + a + "]";
        }
        const Outcome o = PortOf(c.args);
        if (c.port >= 0) {
            EXPECT_EQ(o.status, 0) << shown << o.err;
            EXPECT_EQ(o.out, std::to_string(c.port)) << shown;
        } else {
            EXPECT_EQ(o.status, test_support::fatal_error_status) << shown;
            EXPECT_EQ(o.err, "Invalid parameter - '" + c.args.back() + "'\n\n") << shown;
            EXPECT_EQ(o.out, "") << shown;
        }
    }
}

} // namespace
