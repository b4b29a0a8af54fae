// The port a server started from the setup tool is given: the one in the
// start window's box, never contradicted by the tool's own "-port", which
// the game is otherwise given along with the tool's other arguments.
#include <gtest/gtest.h>

#include "e2e/session.h"

using e2e::ReadFile;
using e2e::Session;
using test_support::WriteFile;

namespace {

// Down from the first entry of the main menu to "Start a Network Game".
const std::vector<std::string> to_start_entry = {"Down", "Down", "Down", "Down",
                                                 "Down", "Down", "Down"};
// In the start window of one data file, from the skill list down to the
// UDP port box: level warp, game type, time limit and the three monster
// options lie between.
const std::vector<std::string> to_port_box = {"Down", "Down", "Down", "Down",
                                              "Down", "Down", "Down"};

TEST(ServerPort, TheGameGetsOnlyThePortOfTheBox) {
    struct Case {
        std::vector<std::string> args;
        std::string typed; // into the port box; empty: left as it is
        std::string shown; // in the box before
        std::string rsp;
    };
    const Case cases[] = {
        {{"-port", "2400"},
         "2500",
         "2400",
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n-server\n-port 2500\n-nosound\n"},
        {{"-PORT", "2400"},
         "",
         "2400",
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n-server\n-port 2400\n-nosound\n"},
        {{}, "2500", "2342", "-iwad vorl2.wad\n-skill 3\n-warp 1\n-server\n-port 2500\n-nosound\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no -port" : c.args[0] + " " + c.args[1] + " " + c.typed);
        Session s;
        WriteFile(s.work() / "vorl2.wad", "data");
        std::vector<std::string> args = c.args;
        args.push_back("-nosound");
        s.Start(args);
        ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
        s.Keys(to_start_entry);
        s.Keys({"Return"});
        ASSERT_TRUE(s.WaitFor("Start multiplayer game")) << s.Report();
        ASSERT_TRUE(s.WaitFor("UDP port    " + c.shown)) << s.Report();
        if (!c.typed.empty()) {
            s.Keys(to_port_box);
            s.Keys({"Return", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
            std::vector<std::string> digits = {};
            for (char digit : c.typed) {
                digits.push_back(std::string(1, digit));
            }
            s.Keys(digits);
            s.Keys({"Return"});
            ASSERT_TRUE(s.WaitFor("UDP port    " + c.typed)) << s.Report();
        }
        s.Keys({"F10"});
        EXPECT_EQ(s.Wait(), 0) << s.Report();
        EXPECT_EQ(ReadFile(s.record() / "rsp"), c.rsp);
    }
}

// Level warp starts no server: the game still gets the tool's own "-port".
TEST(ServerPort, LevelWarpPassesTheToolsOwnPortOn) {
    Session s;
    WriteFile(s.work() / "vorl2.wad", "data");
    s.Start({"-port", "2400"});
    ASSERT_TRUE(s.WaitFor("Main Menu")) << s.Report();
    s.Keys({"F2"});
    ASSERT_TRUE(s.WaitFor("Level Warp")) << s.Report();
    s.Keys({"F10"});
    EXPECT_EQ(s.Wait(), 0) << s.Report();
    EXPECT_EQ(ReadFile(s.record() / "rsp"), "-iwad vorl2.wad\n-skill 3\n-warp 1\n-port\n2400\n");
}

} // namespace
