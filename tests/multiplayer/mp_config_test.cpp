// The player's name and the chat macros get their defaults before the
// configuration is read, so that the file's values win.
#include "multiplayer/mp_config.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_support.h"

using test_support::RunInChild;

namespace {

TEST(PlayerName, ComesFromTheLoginNameOrDefaults) {
    struct Case {
        const char *user;
        const char *username;
        const char *present;
        const char *expected;
    } cases[] = {
        {"alice", "bob", nullptr, "alice"},
        {nullptr, "bob", nullptr, "bob"},
        {nullptr, nullptr, nullptr, "player"},
        {"alice", nullptr, "Zed", "Zed"},
        // An empty login name is no name: the next source is used.
        {"", "bob", nullptr, "bob"},
        {"", "", nullptr, "player"},
        {nullptr, "", nullptr, "player"},
    };
    for (const Case &c : cases) {
        int status = RunInChild([&] {
            c.user ? setenv("USER", c.user, 1) : unsetenv("USER");
            c.username ? setenv("USERNAME", c.username, 1) : unsetenv("USERNAME");
            if (c.present != nullptr) {
                player_name = strdup(c.present);
            }
            MP_DefaultPlayerName();
            _exit(player_name != nullptr && strcmp(player_name, c.expected) == 0 ? 0 : 1);
        });
        EXPECT_EQ(status, 0) << c.expected;
    }
}

TEST(ChatMacros, OnlyMissingOnesGetTheirDefault) {
    int status = RunInChild([] {
        chat_macros[3] = strdup("mine");
        MP_DefaultChatMacros();
        bool ok = strcmp(chat_macros[0], "No") == 0 && strcmp(chat_macros[3], "mine") == 0 &&
                  strcmp(chat_macros[9], "Yes") == 0 &&
                  strcmp(chat_macros[6], "Next time, scumbag...") == 0;
        _exit(ok ? 0 : 1);
    });
    EXPECT_EQ(status, 0);
}

} // namespace
