/*
 * Keeps the player's name and the ten chat macros as heap strings behind global pointers, which
 * the configuration window's text boxes edit in place. The two default functions fill whatever is
 * still null, so a value that is already set wins over the built-in one.
 */
#include "multiplayer/mp_config.h"

#include <cstdlib>

#include "common/m_misc.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"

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
        // Only null counts as missing: an empty text stays, so a macro can be left blank.
        if (chat_macros[i] == nullptr) {
            chat_macros[i] = M_DupString(default_chat_macros[i]);
        }
    }
}

namespace {
// A login name from the environment; an empty one counts as none, so that
// the player is never nameless.
const char *LoginName(const char *variable) {
    const char *value = getenv(variable);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}
} // namespace

// Takes the present name, else USER, else USERNAME, else "player". The conversion runs on each
// call, even for a name already set, so a second call would convert UTF-8 text again.
void MP_DefaultPlayerName() {
    const char *name = player_name;
    if (name == nullptr) {
        name = LoginName("USER");
    }
    if (name == nullptr) {
        name = LoginName("USERNAME");
    }
    if (name == nullptr) {
        name = "player";
    }
    char *converted = M_ConsoleTextToUtf8(name);
    // Freed only after the conversion, since `name` may be this very string.
    free(player_name);
    player_name = converted;
}

void MP_OpenConfigWindow() {
    Window *window = GD_OpenWindow("Multiplayer Configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-multi-config"));

    TextBox *name_box = GD_MakeTextBox(&player_name, 25);
    // The limit counts bytes, not characters: one UTF-8 character can take up to four.
    GD_LimitTextBoxBytes(name_box, M_CONFIG_STRING_MAX);
    GD_AppendAll(window, GD_MakeStrut(0, 1), GD_MakeRow(GD_MakeLabel("Player name:  "), name_box),
                 GD_MakeStrut(0, 1), GD_MakeSeparator("Chat macros"));

    // The rows count from 1 as the keys do; the tenth edits macro 0.
    Table *macros = GD_MakeTable(2);
    for (int n = 1; n <= 10; ++n) {
        char text[10];
        M_FormatBounded(text, sizeof text, "#%i ", n);
        Label *label = GD_MakeLabel(text);
        GD_SetLabelInk(label, PAL_BRIGHT_CYAN);
        TextBox *box = GD_MakeTextBox(&chat_macros[n % 10], 40);
        GD_LimitTextBoxBytes(box, M_CONFIG_STRING_MAX);
        GD_AppendAll(macros, label, box);
    }
    GD_Append(window, macros);
}
