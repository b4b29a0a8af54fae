// Controls that two games bind under different names share one variable.
#include "config/m_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/m_argv.h"
#include "app/su_game.h"
#include "support/args.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunChildCase;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// What a child checks once its game is loaded, by name.
const std::map<std::string, bool (*)()> checks = {
    {"orvene's look and inventory keys", [] { return key_lookup == 173 && key_invleft == 172; }},
    {"sarvane's look and inventory keys", [] { return key_lookup == 175 && key_invleft == 174; }},
    {"tamsk's jump key", [] { return key_jump == '/'; }},
    {"orvene's jump key", [] { return key_jump == 'a' && key_message_refresh == '/'; }},
};

// Loads the game of profile row args[1] in the directory args[0]; 0 when
// the check args[2] holds.
TEST_CHILD_CASE(LoadAndCheck) {
    test_support::SetArgs({"prog"});
    std::error_code failed;
    std::filesystem::current_path(std::filesystem::u8path(args[0]), failed);
    if (failed) {
        return 90;
    }
    SU_ApplyProfile(&game_profiles[std::stoi(args[1])]);
    SU_StartGameSetup();
    return checks.at(args[2])() ? 0 : 1;
}

int LoadInChild(const std::string &dir, int row, const std::string &check) {
    return RunChildCase("LoadAndCheck", {dir, std::to_string(row), check});
}

TEST(SharedControls, EachGameReadsItsOwnNameIntoTheSharedVariable) {
    TempDir orvene_dir, sarvane_dir;
    // Scan code 72 is UP, 80 DOWN, 75 LEFT, 77 RIGHT.
    WriteFile(orvene_dir / "orvene.cfg",
              "key_lookUp 72\nkey_lookup 80\nkey_invLeft 75\nkey_invleft 77\n");
    WriteFile(sarvane_dir / "sarvane.cfg",
              "key_lookUp 72\nkey_lookup 80\nkey_invLeft 75\nkey_invleft 77\n");
    EXPECT_EQ(LoadInChild(orvene_dir.path(), 3, "orvene's look and inventory keys"), 0);
    EXPECT_EQ(LoadInChild(sarvane_dir.path(), 1, "sarvane's look and inventory keys"), 0);
}

TEST(SharedControls, JumpDefaultsDifferBetweenTamskAndOrvene) {
    TempDir dir;
    EXPECT_EQ(LoadInChild(dir.path(), 2, "tamsk's jump key"), 0);
    EXPECT_EQ(LoadInChild(dir.path(), 3, "orvene's jump key"), 0);
}

} // namespace
