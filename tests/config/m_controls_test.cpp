// Controls that two games bind under different names share one variable.
#include "config/m_controls.h"

#include <gtest/gtest.h>

#include "common/m_argv.h"
#include "app/su_game.h"
#include "support/test_support.h"

using test_support::ReadFile;
using test_support::RunInChild;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

int LoadInChild(const std::string &dir, int row, const std::function<bool()> &check) {
    return RunInChild([&] {
        static char prog[] = "prog";
        static char *args[] = {prog, nullptr};
        arg_count = 1;
        arg_list = args;
        if (chdir(dir.c_str()) != 0) {
            _exit(90);
        }
        SU_ApplyProfile(&game_profiles[row]);
        SU_StartGameSetup();
        _exit(check() ? 0 : 1);
    });
}

TEST(SharedControls, EachGameReadsItsOwnNameIntoTheSharedVariable) {
    TempDir orvene_dir, sarvane_dir;
    // Scan code 72 is UP, 80 DOWN, 75 LEFT, 77 RIGHT.
    WriteFile(orvene_dir / "orvene.cfg",
              "key_lookUp 72\nkey_lookup 80\nkey_invLeft 75\nkey_invleft 77\n");
    WriteFile(sarvane_dir / "sarvane.cfg",
              "key_lookUp 72\nkey_lookup 80\nkey_invLeft 75\nkey_invleft 77\n");
    EXPECT_EQ(
        LoadInChild(orvene_dir.path(), 3, [] { return key_lookup == 173 && key_invleft == 172; }),
        0);
    EXPECT_EQ(
        LoadInChild(sarvane_dir.path(), 1, [] { return key_lookup == 175 && key_invleft == 174; }),
        0);
}

TEST(SharedControls, JumpDefaultsDifferBetweenTamskAndOrvene) {
    TempDir dir;
    EXPECT_EQ(LoadInChild(dir.path(), 2, [] { return key_jump == '/'; }), 0);
    EXPECT_EQ(
        LoadInChild(dir.path(), 3, [] { return key_jump == 'a' && key_message_refresh == '/'; }),
        0);
}

} // namespace
