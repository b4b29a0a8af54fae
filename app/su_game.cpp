/*
 * Settles which of four games is being configured and binds that game's settings to variables.
 * SU_ChooseGame tries the command line, then the program's own name, then the installed data
 * files, and a choice goes through SU_ApplyProfile before the continuation runs. That order
 * matters, because SU_AttachAll reads current_family to select key groups and variables. When the
 * user has to pick, SU_ChooseGame returns with the window open and the button callback finishes
 * the work later.
 */
#include "app/su_game.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/d_iwad.h"
#include "common/i_system.h"
#include "common/m_argv.h"
#include "app/su_main.h"
#include "app/su_menu.h"
#include "common/m_misc.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "multiplayer/mp_config.h"
#include "platform/p_paths.h"
#include "setup/compatibility.h"
#include "setup/display.h"
#include "setup/joystick.h"
#include "setup/keyboard.h"
#include "setup/mouse.h"
#include "setup/sound.h"

// Row order counts: searches take the first match, and row 0 is the fallback when no game is
// installed. Mask 0x3f covers variants 0 to 5, while the other rows have a single bit each, such
// as 0x40 for variant 6.
const GameProfile game_profiles[4] = {
    {"Vorl", vorl, 0x3f, "vorl", "default.cfg", "quillane-vorl.cfg", "quillane-vorl"},
    {"Sarvane", sarvane, 0x40, "sarvane", "sarvane.cfg", "quillane-sarvane.cfg",
     "quillane-sarvane"},
    {"Tamsk", tamsk, 0x80, "tamsk", "tamsk.cfg", "quillane-tamsk.cfg", "quillane-tamsk"},
    {"Orvene", orvene, 0x100, "orvene", "orvene.cfg", "quillane-orvene.cfg", "quillane-orvene"},
};

int screenblocks = 9;
int show_messages = 1;
int detaillevel = 0;
int comport = 0;
char *back_flat = M_DupString("F_PAVE01");
char *nickname = nullptr;
char *savedir = nullptr;

namespace {
char *executable_name = nullptr;
const char *family_title = "Vorl";
const DataFileInfo **installed_data_files = nullptr;
// Stays null unless the selection window is left open, as only then does a button need the
// continuation.
void (*game_chosen)() = nullptr;

// Whether the program's own file name holds a game's name: in any case
// where the system's file names ignore it ("QUILLANE-VORL-SETUP.EXE").
bool NameHolds(const char *own_name, const char *game_name) {
    if (!FILE_NAMES_IGNORE_CASE) {
        return strstr(own_name, game_name) != nullptr;
    }
    return M_AsciiLowerCase(own_name).find(M_AsciiLowerCase(game_name)) != std::string::npos;
}

int CountOf(const DataFileInfo **files) {
    int count = 0;
    while (files[count] != nullptr) {
        ++count;
    }
    return count;
}

// Chat message keys of each game that has them.
void SetChatKeyDefaults() {
    // The length of each string must agree with the count SU_AttachAll passes to
    // SU_AttachChatKeys: four keys, or eight for tamsk, whose two literals join into one string.
    static const char vorl_keys[] = "gibr";
    static const char sarvane_keys[] = "gyrb";
    static const char tamsk_keys[] = "bryg"
                                     "jwhp";
    const char *keys = current_family == vorl      ? vorl_keys
                       : current_family == sarvane ? sarvane_keys
                                                   : tamsk_keys;
    for (int i = 0; keys[i] != '\0'; ++i) {
        key_multi_msgplayer[i] = keys[i];
    }
}
} // namespace

void SU_ChooseGame(void (*continuation)()) {
    // Asking for one following argument keeps i + 1 inside the vector, so a "-game" at the very
    // end counts as not given.
    int i = M_FindArg("-game", 1);
    if (i > 0) {
        const char *wanted = arg_list[i + 1];
        for (const GameProfile &profile : game_profiles) {
            // The option's value must match in exact case, unlike the program name below, which
            // may ignore case.
            if (strcmp(profile.match_name, wanted) == 0) {
                SU_ApplyProfile(&profile);
                continuation();
                return;
            }
        }
        I_Error("Invalid parameter - '%s'", wanted);
    }

    const char *own_name = M_ProgramBaseName();
    for (const GameProfile &profile : game_profiles) {
        // The game name may stand anywhere in the file name, so "quillane-tamsk-setup" picks the
        // Tamsk row without opening a window.
        if (NameHolds(own_name, profile.match_name)) {
            SU_ApplyProfile(&profile);
            continuation();
            return;
        }
    }

    Window *window = GD_OpenWindow("Select game");
    GD_Append(window, GD_MakeLabel("Select a game to configure:\n"));
    int installed = 0;
    const GameProfile *last_installed = nullptr;
    for (const GameProfile &profile : game_profiles) {
        // Only the number of files matters here. The array is freed, but its entries point into
        // the data file table and stay valid, and SU_ApplyProfile searches again for the game
        // chosen.
        const DataFileInfo **files = D_FindInstalledDataFiles(profile.data_mask);
        if (CountOf(files) > 0) {
            GD_Append(window, GD_MakeCallbackButton(profile.title, SU_ProfileButtonPressed,
                                                    const_cast<GameProfile *>(&profile)));
            ++installed;
            last_installed = &profile;
        }
        free(files);
    }
    GD_Append(window, GD_MakeStrut(0, 1));

    // With one game or none there is nothing to ask, so the window goes away unused and the
    // continuation runs at once.
    if (installed <= 1) {
        GD_DismissWindow(window);
        SU_ApplyProfile(installed == 0 ? &game_profiles[0] : last_installed);
        continuation();
        return;
    }
    // The window stays, beneath the windows that open once a game is picked.
    game_chosen = continuation;
}

// The row is applied first because the continuation depends on the current game. SU_ChooseGame has
// stored game_chosen by the time the event loop can deliver a press.
void SU_ProfileButtonPressed(Widget *, void *row) {
    SU_ApplyProfile(static_cast<const GameProfile *>(row));
    game_chosen();
}

void SU_ApplyProfile(const GameProfile *profile) {
    // Frees the previous game's list, or null on the first call, so a pointer obtained earlier
    // from SU_InstalledDataFiles must not be used after this. The same goes for SU_ExecutableName.
    free(installed_data_files);
    installed_data_files = D_FindInstalledDataFiles(profile->data_mask);
    current_family = profile->variant;
    char *name = M_StringJoin(profile->program_base, EXE_SUFFIX, nullptr);
    free(executable_name);
    executable_name = name;
    family_title = profile->title;
    M_SetDefaultFileNames(profile->main_config_name, profile->extra_config_name);
}

void SU_AttachAll() {
    SU_AttachCommonKeys();
    SU_AttachWeaponKeys();
    SU_AttachMapKeys();
    SU_AttachMenuKeys();
    // Sarvane and tamsk share the flight keys, and tamsk adds the artefact keys on top.
    if (current_family == sarvane || current_family == tamsk) {
        SU_AttachFlightKeys();
        if (current_family == tamsk) {
            SU_AttachArtefactKeys();
        }
    } else if (current_family == orvene) {
        SU_AttachOrveneKeys();
    }

    SU_AttachCompatibilitySettings();
    SU_AttachDisplaySettings();
    SU_AttachJoystickSettings();
    SU_AttachKeyboardSettings();
    SU_AttachMouseSettings();
    SU_AttachSoundSettings();

    // One variable can go by different names in the configuration: show_messages is "messageson"
    // for tamsk, and screenblocks is "screensize" for orvene.
    switch (current_family) {
    case vorl:
        M_AttachIntVariable("detaillevel", &detaillevel);
        M_AttachIntVariable("show_messages", &show_messages);
        M_AttachIntVariable("screenblocks", &screenblocks);
        break;
    case sarvane:
        M_AttachIntVariable("screenblocks", &screenblocks);
        break;
    case tamsk:
        M_AttachStringVariable("savedir", &savedir);
        M_AttachIntVariable("messageson", &show_messages);
        M_AttachIntVariable("screenblocks", &screenblocks);
        // This default is in place before SU_StartGameSetup loads the configuration; with '/' as
        // separator it is "tamskdata/".
        M_ReplaceString(&savedir, (std::string("tamskdata") + PATH_SEPARATOR).c_str());
        break;
    case orvene:
        screenblocks = 10;
        M_AttachStringVariable("back_flat", &back_flat);
        M_AttachStringVariable("nickname", &nickname);
        M_AttachIntVariable("screensize", &screenblocks);
        M_AttachIntVariable("comport", &comport);
        break;
    default:
        break;
    }

    M_AttachStringVariable("player_name", &player_name);
    for (int i = 0; i < 10; ++i) {
        // The longest name, "chatmacro9", takes ten characters and a terminator, so 15 bytes
        // suffice.
        char name[15];
        M_FormatBounded(name, sizeof(name), "chatmacro%i", i);
        M_AttachStringVariable(name, &chat_macros[i]);
    }
    if (current_family == vorl || current_family == sarvane || current_family == tamsk) {
        SU_AttachChatKeys(current_family == tamsk ? 8 : 4);
        SetChatKeyDefaults();
    }
}

// Variables are bound and defaults set before M_LoadConfiguration, so that loaded values replace
// the defaults and not the other way round. The menu opens last, when the settings are final.
void SU_StartGameSetup() {
    SU_UpdateTitle();
    M_SetConfigDir("");
    SU_AttachAll();
    MP_DefaultChatMacros();
    MP_DefaultPlayerName();
    M_LoadConfiguration();
    SU_OpenMainMenu();
}

const char *SU_ExecutableName() {
    return executable_name;
}
const char *SU_FamilyTitle() {
    return family_title;
}
const DataFileInfo **SU_InstalledDataFiles() {
    return installed_data_files;
}
