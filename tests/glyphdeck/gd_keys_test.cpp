// The key codes of gd_keys.h are those gd_input.h gives the toolkit today.
#include "glyphdeck/gd_keys.h"

#include <gtest/gtest.h>

#include "glyphdeck/gd_key_list.h"

#include <string>
#include <utility>
#include <vector>

// In gd_keys_legacy_test.cpp, which sees gd_input.h instead.
std::vector<std::pair<std::string, int>> LegacyKeyCodes();

namespace {

#define GD_KEY_ENTRY(name) {#name, name},

TEST(KeyCodes, TheKeyHeaderMatchesTheInputHeader) {
    const std::vector<std::pair<std::string, int>> keys = {GD_KEY_LIST(GD_KEY_ENTRY)};
    EXPECT_EQ(keys, LegacyKeyCodes());
    EXPECT_EQ(KEY_F1, 187);
    EXPECT_EQ(GD_CLICK_RIGHT, 257);
    EXPECT_EQ(GD_CHAR_BASE, 512);
}

} // namespace
