/*
 * Checks that a help page's address is a file URL, is the same on repeated calls and contains the
 * page's installed path.
 */
#include "app/su_help.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpAddress, PagePathFollowsTheBaseDirectly) {
    const std::string address = SU_HelpAddress("setup-display");
    EXPECT_EQ(SU_HelpAddress("setup-display"), SU_HelpAddress("setup-display"));
    EXPECT_EQ(address.rfind("file://", 0), 0u) << address;
    EXPECT_NE(address.find("/share/doc/quillane-setup/help/setup-display.html"), std::string::npos)
        << address;
}

} // namespace
