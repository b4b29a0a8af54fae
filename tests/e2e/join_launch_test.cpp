// Connecting from the join window when the game cannot be started: the
// message shows while the window is still up, nothing is saved, and the
// user stays in the join window with the address kept.
#include <gtest/gtest.h>

#include "e2e/session.h"

using e2e::Session;
using test_support::Exists;

namespace {

TEST(JoinLaunch, AMissingGameKeepsTheUserInTheJoinWindow) {
    Session s("quillane-setup", false);
    s.Start();
    ASSERT_TRUE(s.WaitFor("Join a Network Game")) << s.Report();
    s.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(s.WaitFor("Join multiplayer game")) << s.Report();
    // The address box has the focus: type an address into it.
    s.Keys({"Return", "1", "0", "period", "0", "period", "0", "period", "9", "Return"});
    ASSERT_TRUE(s.WaitFor("Connect to address: 10.0.0.9 ")) << s.Report();
    s.Keys({"F10"});
    ASSERT_TRUE(s.WaitFor(s.bin() / "quillane-vorl")) << s.Report();
    EXPECT_NE(s.Screen().find("was not found."), std::string::npos) << s.Report();
    s.Keys({"Escape"});
    ASSERT_TRUE(s.WaitFor("was not found.", false)) << s.Report();
    EXPECT_NE(s.Screen().find("Join multiplayer game"), std::string::npos) << s.Report();
    EXPECT_NE(s.Screen().find("Connect to address: 10.0.0.9 "), std::string::npos) << s.Report();
    EXPECT_TRUE(s.Running());
    EXPECT_FALSE(Exists(s.work() / "default.cfg"));
    EXPECT_FALSE(Exists(s.work() / "quillane-vorl.cfg"));
    EXPECT_FALSE(Exists(s.temp() / "quillane.rsp"));
}

} // namespace
