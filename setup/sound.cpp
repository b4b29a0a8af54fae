/*
 * Holds the sound settings and builds the window that edits them. The variables store device
 * numbers, while the drop-downs work on option indices: opening the page turns devices into
 * indices, and the change callbacks turn them back through ApplyChoices. The music choice also
 * decides what the panel below it shows, so MusicChanged refills that panel. The OPL type is not
 * bound to a config name; it exists as a word inside snd_dmxoption, which the word functions find,
 * add and remove.
 */
#include "setup/sound.h"

#include "common/d_game.h"
#include "common/m_misc.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"

#include <cstring>
#include <string>

int snd_sfxdevice = 3;
int snd_musicdevice = 3;
int snd_channels = 8;
int snd_samplerate = 44100;
int sfx_volume = 8;
int music_volume = 8;
int use_libsamplerate = 0;
float libsamplerate_scale = 0.65f;
int gus_ram_kb = 1024;
char *gus_patch_path = nullptr;
char *timidity_cfg_path = nullptr;
int snd_sbport = 0;
int snd_sbirq = 0;
int snd_sbdma = 0;
int snd_mport = 0;
int snd_maxslicetime_ms = 28;
char *snd_musiccmd = M_DupString("");
char *snd_dmxoption = M_DupString("");
int snd_cachesize = 64 * 1024 * 1024;
int opl_io_port = 0x388;
int snd_pitchshift = 0;
int voice_volume = 15;
int show_talk = 0;

// current_family must be set before this call, since both the bindings and the defaults depend on
// it.
void SU_AttachSoundSettings() {
    M_AttachIntVariable("snd_sfxdevice", &snd_sfxdevice);
    M_AttachIntVariable("snd_musicdevice", &snd_musicdevice);
    M_AttachIntVariable("snd_channels", &snd_channels);
    M_AttachIntVariable("snd_samplerate", &snd_samplerate);
    M_AttachIntVariable("sfx_volume", &sfx_volume);
    M_AttachIntVariable("music_volume", &music_volume);
    M_AttachIntVariable("use_libsamplerate", &use_libsamplerate);
    M_AttachFloatVariable("libsamplerate_scale", &libsamplerate_scale);
    M_AttachIntVariable("gus_ram_kb", &gus_ram_kb);
    M_AttachStringVariable("gus_patch_path", &gus_patch_path);
    M_AttachStringVariable("timidity_cfg_path", &timidity_cfg_path);
    M_AttachIntVariable("snd_sbport", &snd_sbport);
    M_AttachIntVariable("snd_sbirq", &snd_sbirq);
    M_AttachIntVariable("snd_sbdma", &snd_sbdma);
    M_AttachIntVariable("snd_mport", &snd_mport);
    M_AttachIntVariable("snd_maxslicetime_ms", &snd_maxslicetime_ms);
    M_AttachStringVariable("snd_musiccmd", &snd_musiccmd);
    M_AttachStringVariable("snd_dmxoption", &snd_dmxoption);
    M_AttachIntVariable("snd_cachesize", &snd_cachesize);
    M_AttachIntVariable("opl_io_port", &opl_io_port);
    M_AttachIntVariable("snd_pitchshift", &snd_pitchshift);
    // Other games leave these two unbound, and their sound page has no row for them either.
    if (current_family == orvene) {
        M_AttachIntVariable("voice_volume", &voice_volume);
        M_AttachIntVariable("show_talk", &show_talk);
    }

    // Both paths start as null pointers; here they get a string before the music panel hands them
    // to a file selector.
    M_ReplaceString(&gus_patch_path, "");
    M_ReplaceString(&timidity_cfg_path, "");

    struct FamilyDefaults {
        int pitchshift, sfx, music;
    };
    // Pitch shift, effects volume and music volume: 1, 10, 10 for sarvane and tamsk, 0, 8, 13 for
    // orvene, 0, 8, 8 otherwise. The assignments below overwrite what the variables hold, so
    // values from a config file have to be loaded after this function has run.
    FamilyDefaults defaults = {0, 8, 8};
    if (current_family == sarvane || current_family == tamsk) {
        defaults = {1, 10, 10};
    } else if (current_family == orvene) {
        defaults = {0, 8, 13};
    }
    snd_pitchshift = defaults.pitchshift;
    sfx_volume = defaults.sfx;
    music_volume = defaults.music;
}

namespace {

// The option that only some games offer stands last in each list, because the page hides it by
// passing a smaller count to the drop-down.
const char *const sfx_kinds[] = {"Disabled", "Digital", "PC speaker"};
const char *const music_kinds[] = {"Disabled", "OPL (Adlib/SB)", "GUS (emulated)", "Native MIDI",
                                   "CD audio"};
const char *const opl_types[] = {"OPL2", "OPL3"};
// Entry i is the device stored for option i of the matching name list, and SfxKindOf and
// MusicKindOf go the other way. Music option 2 stores 5, and 5 reads back as 2. A new option needs
// a change in all three places.
constexpr int sfx_devices[] = {0, 3, 1};
constexpr int music_devices[] = {0, 3, 5, 8, 10};
const char *const directory_only[] = {"__directory__", nullptr};
const char *const cfg_files[] = {"cfg", nullptr};

// The page's choices, kept while the program runs.
int sfx_kind = 0;
int music_kind = 0;
int opl_type = 0;

// The panel of the open page, null while there is none. FillMusicPanel and AppendPathRow use it
// unchecked, so they may run only while the page is open.
Table *music_panel = nullptr;

// Device 1 is the PC speaker, 3 and above count as digital, and the rest, such as 0, 2 or a
// negative number, show as disabled.
int SfxKindOf(int device) {
    if (device == 1) {
        return 2;
    }
    return device >= 3 ? 1 : 0;
}

// Several devices share the OPL option, and unknown ones show as disabled.
int MusicKindOf(int device) {
    switch (device) {
    case 2:
    case 3:
    case 9:
        return 1;
    case 5:
        return 2;
    case 8:
        return 3;
    case 10:
        return 4;
    default:
        return 0;
    }
}

// Writes both devices whichever drop-down changed. A stored music device 9 shows as option 1, so
// even a change of the effects option rewrites it as 3. Opening the page alone changes neither
// device. The range checks keep an index outside the tables from being used.
void ApplyChoices(Widget *, void *) {
    if (sfx_kind >= 0 && sfx_kind <= 2) {
        snd_sfxdevice = sfx_devices[sfx_kind];
    }
    if (music_kind >= 0 && music_kind <= 4) {
        snd_musicdevice = music_devices[music_kind];
    }
}

// The OPL type drop-down changed: only the "-opl3" word of the option text
// follows it; the other words stay as the player or the game wrote them.
// When the word does not fit the text a file holds, the drop-down goes back
// to what is stored.
void OplTypeChanged(Widget *widget, void *data) {
    ApplyChoices(widget, data);
    const std::string text = snd_dmxoption != nullptr ? snd_dmxoption : "";
    const std::string changed = SU_WithOpl3Word(text, opl_type == 1);
    // Adding the word to a text that is not empty takes 6 bytes, the blank included. If that
    // passes the limit, the stored text stays and opl_type is read back from it.
    if (changed.size() > static_cast<size_t>(M_CONFIG_STRING_MAX)) {
        opl_type = SU_HasOpl3Word(text) ? 1 : 0;
        return;
    }
    M_ReplaceString(&snd_dmxoption, changed.c_str());
}

// A file or folder setting of the music panel: its label, then its
// selector, each across the panel.
void AppendPathRow(const char *label, char **variable, const char *title,
                   const char *const *types) {
    FileSelector *path = GD_MakeFileSelector(variable, 34, title, types);
    // The same limit that OplTypeChanged keeps for the option text.
    GD_LimitTextBoxBytes(path->editor, M_CONFIG_STRING_MAX);
    GD_AppendAll(music_panel, GD_MakeLabel(label), GD_SPAN_RIGHT, path, GD_SPAN_RIGHT);
}

// Rebuilds the panel for the current music_kind. Options 0 and 4 have no settings, so the panel
// stays empty for them.
void FillMusicPanel() {
    GD_EmptyTable(music_panel);
    switch (music_kind) {
    case 1: {
        // Read from the option text at each refill, so the drop-down starts from what is stored
        // and not from an earlier choice.
        opl_type = snd_dmxoption != nullptr && SU_HasOpl3Word(snd_dmxoption) ? 1 : 0;
        Dropdown *type = GD_MakeDropdown(&opl_type, opl_types, 2);
        GD_Connect(type, "changed", OplTypeChanged, nullptr);
        GD_AppendAll(music_panel, GD_MakeLabel("OPL type"), type);
        break;
    }
    case 2:
        AppendPathRow("GUS patch path:", &gus_patch_path, "Select path to GUS patches",
                      directory_only);
        break;
    case 3:
        AppendPathRow("Timidity configuration file:", &timidity_cfg_path,
                      "Select Timidity config file", cfg_files);
        break;
    default:
        break;
    }
}

void MusicChanged(Widget *widget, void *data) {
    ApplyChoices(widget, data);
    FillMusicPanel();
}

void SoundClosed(Widget *, void *) {
    music_panel = nullptr;
}

} // namespace

namespace {

constexpr const char *OPL3_WORD = "-opl3";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the word "-opl3" starts in the text, from `from` on; npos if it
// holds none. A word is delimited by blanks or the ends of the text.
size_t FindOpl3Word(const std::string &text, size_t from) {
    const size_t n = std::strlen(OPL3_WORD);
    // A hit inside a longer word is passed over and the search goes on one character later. In
    // "-opl3x -opl3" the hit at 0 fails because x follows it, and the one at 7 is returned. The
    // test for the end of the text comes first, so no character past it is looked at.
    for (size_t at = text.find(OPL3_WORD, from); at != std::string::npos;
         at = text.find(OPL3_WORD, at + 1)) {
        const bool starts = at == 0 || IsBlank(text[at - 1]);
        const bool ends = at + n == text.size() || IsBlank(text[at + n]);
        if (starts && ends) {
            return at;
        }
    }
    return std::string::npos;
}

} // namespace

bool SU_HasOpl3Word(const std::string &text) {
    return FindOpl3Word(text, 0) != std::string::npos;
}

// Adding is skipped when the word is there already, so repeated calls do not pile it up. Removing
// takes out every occurrence.
std::string SU_WithOpl3Word(const std::string &text, bool on) {
    if (on) {
        if (SU_HasOpl3Word(text)) {
            return text;
        }
        return text.empty() ? OPL3_WORD : text + " " + OPL3_WORD;
    }
    std::string result = text;
    const size_t n = std::strlen(OPL3_WORD);
    // Each erase shifts the text, so the search starts again from 0. It ends because every round
    // makes the text shorter.
    for (size_t at; (at = FindOpl3Word(result, 0)) != std::string::npos;) {
        // The word goes with one blank beside it, the one after it if any.
        if (at + n < result.size()) {
            // "-a -opl3 -b" has the word at 3; erasing 6 characters from there leaves "-a -b".
            result.erase(at, n + 1);
        } else if (at > 0) {
            // The word is last, so the blank before it goes: "-a -opl3" loses 6 characters from 2
            // on and becomes "-a".
            result.erase(at - 1, n + 1);
        } else {
            result.erase(at, n);
        }
    }
    return result;
}

void SU_OpenSoundPage() {
    // Derived again at every opening and before the drop-downs are made, since the devices may
    // have changed since the page was last open.
    sfx_kind = SfxKindOf(snd_sfxdevice);
    music_kind = MusicKindOf(snd_musicdevice);

    Window *window = GD_OpenWindow("Sound configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-sound"));
    GD_ChangeColumnCount(window, 2);
    GD_FixColumnWidths(window, 19, 15);
    GD_AnchorWindow(window, ANCHOR_HCENTRE, ANCHOR_TOP, 40, 5);

    GD_Append(window, GD_MakeSeparator("Sound effects"));
    Dropdown *sfx = GD_MakeDropdown(&sfx_kind, sfx_kinds, current_family == vorl ? 3 : 2);
    GD_Connect(sfx, "changed", ApplyChoices, nullptr);
    GD_AppendAll(window, GD_MakeLabel("Sound effects"), sfx, GD_MakeLabel("Sound channels"),
                 GD_MakeIntSpinner(&snd_channels, 1, 8), GD_MakeLabel("SFX volume"),
                 GD_MakeIntSpinner(&sfx_volume, 0, 15));
    if (current_family == orvene) {
        GD_AppendAll(window, GD_MakeLabel("Voice volume"), GD_MakeIntSpinner(&voice_volume, 0, 15),
                     GD_MakeCheckBox("Show text with voices", &show_talk), GD_SPAN_RIGHT);
    } else {
        GD_AppendAll(window, GD_MakeCheckBox("Pitch-shifted sounds", &snd_pitchshift),
                     GD_SPAN_RIGHT);
    }

    GD_Append(window, GD_MakeSeparator("Music"));
    Dropdown *music = GD_MakeDropdown(&music_kind, music_kinds, current_family == tamsk ? 5 : 4);
    GD_Connect(music, "changed", MusicChanged, nullptr);
    GD_AppendAll(window, GD_MakeLabel("Music"), music, GD_MakeLabel("Music volume"),
                 GD_MakeIntSpinner(&music_volume, 0, 15));

    // A table of its own, so that its rows can be replaced without touching the rest of the
    // window. It has the window's column widths to keep the cells in line.
    music_panel = GD_MakeTable(2);
    GD_FixColumnWidths(music_panel, 19, 15);
    GD_AppendAll(window, music_panel, GD_SPAN_RIGHT);
    // Needs music_kind and music_panel, both set above.
    FillMusicPanel();
    GD_Connect(window, "closed", SoundClosed, nullptr);
}
