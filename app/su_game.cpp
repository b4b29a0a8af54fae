#include "app/su_game.h"

#include <cstdlib>
#include <string>

#include "app/d_iwad.h"
#include "common/m_misc.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "multiplayer/mp_config.h"
#include "platform/p_paths.h"
#include "setup/compatibility.h"
#include "setup/display.h"
#include "setup/joystick.h"
#include "setup/keyboard.h"
#include "setup/mouse.h"
#include "setup/sound.h"

const GameProfile game_profiles[4] = {
    {"Vorl", vorl, 0x3f, "vorl", "default.cfg", "quillane-vorl.cfg", "quillane-vorl"},
    {"Sarvane", sarvane, 0x40, "sarvane", "sarvane.cfg", "quillane-sarvane.cfg",
     "quillane-sarvane"},
    {"Tamsk", tamsk, 0x80, "tamsk", "tamsk.cfg", "quillane-tamsk.cfg", "quillane-tamsk"},
    {"Orvene", orvene, 0x100, "orvene", "orvene.cfg", "quillane-orvene.cfg", "quillane-orvene"},
};

GameVariant current_family = vorl;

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

// Chat message keys of each game that has them.
void SetChatKeyDefaults() {
    static const char vorl_keys[] = "gibr";
    static const char sarvane_keys[] = "gyrb";
    static const char tamsk_keys[] = "bryg"
                                     "jwhp";
    const char *keys = current_family == vorl      ? vorl_keys
                       : current_family == sarvane ? sarvane_keys
                                                   : tamsk_keys;
    for (int i = 0; keys[i] != '\0'; ++i)
        key_multi_msgplayer[i] = keys[i];
}
} // namespace

void SU_ApplyProfile(const GameProfile *profile) {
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
    if (current_family == sarvane || current_family == tamsk) {
        SU_AttachFlightKeys();
        if (current_family == tamsk)
            SU_AttachArtefactKeys();
    } else if (current_family == orvene) {
        SU_AttachOrveneKeys();
    }

    SU_AttachCompatibilitySettings();
    SU_AttachDisplaySettings();
    SU_AttachJoystickSettings();
    SU_AttachKeyboardSettings();
    SU_AttachMouseSettings();
    SU_AttachSoundSettings();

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
        char name[15];
        M_FormatBounded(name, sizeof(name), "chatmacro%i", i);
        M_AttachStringVariable(name, &chat_macros[i]);
    }
    if (current_family == vorl || current_family == sarvane || current_family == tamsk) {
        SU_AttachChatKeys(current_family == tamsk ? 8 : 4);
        SetChatKeyDefaults();
    }
}

void SU_StartGameSetup() {
    M_SetConfigDir("");
    SU_AttachAll();
    MP_DefaultChatMacros();
    MP_DefaultPlayerName();
    M_LoadConfiguration();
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
