#include "multiplayer/mp_config.h"

#include <cstdlib>

#include "common/m_misc.h"

char *player_name = nullptr;
char *chat_macros[10] = {};

namespace {
const char *const default_chat_macros[10] = {
    "No",        "I'm ready to kick butt!", "I'm OK.",    "I'm not looking too good!", "Help!",
    "You suck!", "Next time, scumbag...",   "Come here!", "I'll take care of it.",     "Yes",
};
} // namespace

void MP_DefaultChatMacros() {
    for (int i = 0; i < 10; ++i) {
        if (chat_macros[i] == nullptr)
            chat_macros[i] = M_DupString(default_chat_macros[i]);
    }
}

void MP_DefaultPlayerName() {
    const char *name = player_name;
    if (name == nullptr)
        name = getenv("USER");
    if (name == nullptr)
        name = getenv("USERNAME");
    if (name == nullptr)
        name = "player";
    char *converted = M_ConsoleTextToUtf8(name);
    free(player_name);
    player_name = converted;
}
