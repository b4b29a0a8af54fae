/*
 * Holds the settings shared by the multiplayer windows and turns some of them into lines of the
 * game's response file. Widgets are bound straight to fields of `mp_options`; their "changed"
 * handlers then drop texts that the game could not read back, so the functions that write the
 * lines need no checks of their own beyond skipping empty slots. The list of games is rebuilt from
 * the installed files at each request and holds at least one entry, which lets the selection fall
 * back to index 0.
 */
#include "multiplayer/mp_options.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/d_game.h"
#include "common/m_port.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"

MultiplayerOptions mp_options;

const char *const game_type_names[3] = {"Co-operative", "Deathmatch", "Deathmatch 2.0"};
const char *const orvene_game_type_names[2] = {"Normal deathmatch", "Items respawn"};
const char *const player_class_names[3] = {"Fighter", "Cleric", "Mage"};
const char *const vorl_skill_names[5] = {"I'm too young to die.", "Hey, not too rough.",
                                         "Hurt me plenty.", "Ultra-Violence.", "NIGHTMARE!"};
const char *const bimm_skill_names[5] = {"Easy does it", "Not so sticky", "Gobs of goo",
                                         "Extreme ooze", "SUPER SLIMEY!"};
const char *const sarvane_skill_names[5] = {"Thou needeth a wet-nurse", "Yellowbellies-R-us",
                                            "Bringest them oneth", "Thou art a smite-meister",
                                            "Black plague possesses thee"};
const char *const fighter_skill_names[5] = {"Squire", "Knight", "Warrior", "Berserker", "Titan"};
const char *const cleric_skill_names[5] = {"Apprentice", "Enchanter", "Sorceror", "Warlock",
                                           "Archimage"};
const char *const mage_skill_names[5] = {"Altar boy", "Acolyte", "Priest", "Cardinal", "Pope"};
const char *const orvene_skill_names[5] = {"Training", "Rookie", "Veteran", "Elite", "Bloodbath"};
// Passed without a count, so the null at the end marks where the list stops.
const char *const wad_extensions[4] = {"wad", "lmp", "deh", nullptr};

namespace {

// The one-entry lists used when a family has no installed data file.
const DataFileInfo vorl_fallback = {"vorl.wad", vorl, registered, "Vorl"};
const DataFileInfo sarvane_fallback = {"sarvane.wad", sarvane, retail, "Sarvane"};
const DataFileInfo tamsk_fallback = {"tamsk.wad", tamsk, commercial, "Tamsk"};
const DataFileInfo orvene_fallback = {"orvene1.wad", orvene, commercial, "Orvene"};

// Borrowed from the caller of MP_SetGame, not copied: the array and its entries must last as long
// as the lists built from them are used.
const DataFileInfo *const *installed_files = nullptr;
const char *game_executable = "";

// The list in use, rebuilt whenever asked for so that it follows the family
// and the installed files handed over last.
std::vector<const DataFileInfo *> game_list;

const DataFileInfo *FallbackEntry() {
    // Any family not named here gets the Vorl entry, so there is no null result to handle.
    switch (current_family) {
    case sarvane:
        return &sarvane_fallback;
    case tamsk:
        return &tamsk_fallback;
    case orvene:
        return &orvene_fallback;
    default:
        return &vorl_fallback;
    }
}

// Copies the entry pointers up to the closing null, or puts in the single fallback when there are
// none or no array was given. The null added at the end is for callers that walk the list without
// a count.
void BuildGameList() {
    game_list.clear();
    for (int i = 0; installed_files != nullptr && installed_files[i] != nullptr; ++i) {
        game_list.push_back(installed_files[i]);
    }
    if (game_list.empty()) {
        game_list.push_back(FallbackEntry());
    }
    game_list.push_back(nullptr);
}

// The drop-down changes only the index; the file name has to follow it, because the launch
// arguments use the name.
void GameChosen(Widget *, void *) {
    mp_options.data_file = MP_SelectedEntry()->name;
}

// A line break would split the text into two arguments of the response
// file.
bool HasLineBreak(const char *text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

// The null matters as much as the free: the slot stays bound to its widget, and the handlers and
// writers take null for "no entry".
void EmptySlot(char **slot) {
    std::free(*slot);
    *slot = nullptr;
}

// Whether the game can read `text` as a line of its response file: a
// double quote that begins a word must be closed on the same line, or the
// game rejects the whole file. Words are split as the game splits them.
bool QuotesClosed(const char *text) {
    // A line break is no blank here, so callers rule it out first. With `-a "b c` the word -a is
    // passed over, then the quote finds no partner and the result is false; `-a "b c"` gives true,
    // as does an empty text.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    const char *c = text;
    while (*c != '\0') {
        if (blank(*c)) {
            ++c;
        } else if (*c == '"') {
            c = std::strchr(c + 1, '"');
            if (c == nullptr) {
                return false;
            }
            ++c; // what follows the closing quote starts a new word
        } else {
            // A quote inside a word opens nothing: `5"6` is read as one word and passes.
            while (*c != '\0' && !blank(*c)) {
                ++c;
            }
        }
    }
    return true;
}

// `data` is the address of the slot, not its text, so that a refused entry can be emptied in
// place. The line break is tested before the quotes because QuotesClosed checks a single line.
void ParameterChanged(Widget *, void *data) {
    auto **slot = static_cast<char **>(data);
    if (*slot == nullptr) {
        return;
    }
    if (HasLineBreak(*slot)) {
        EmptySlot(slot);
        GD_ShowMessage(nullptr, "%s",
                       "A parameter cannot hold a line break:\n"
                       "the game reads one parameter a line.\n"
                       "The entry was removed.");
    } else if (!QuotesClosed(*slot)) {
        EmptySlot(slot);
        GD_ShowMessage(nullptr, "%s",
                       "A double quote that opens a parameter\n"
                       "must be closed: the game could not\n"
                       "read it. The entry was removed.");
    }
}

// Stricter than ParameterChanged: even a closed pair of quotes is refused, because MP_AddWadFiles
// puts its own pair around the name and the first inner quote would end it early.
void WadChanged(Widget *, void *data) {
    auto **slot = static_cast<char **>(data);
    if (*slot == nullptr) {
        return;
    }
    // The name is passed in double quotes, which cannot be escaped.
    if (std::strchr(*slot, '"') != nullptr) {
        EmptySlot(slot);
        GD_ShowMessage(nullptr, "%s",
                       "A WAD file name cannot hold a double\n"
                       "quote: the game could not read it.\n"
                       "The entry was removed.");
    } else if (HasLineBreak(*slot)) {
        EmptySlot(slot);
        GD_ShowMessage(nullptr, "%s",
                       "A WAD file name cannot hold a line\n"
                       "break: the game reads one parameter a\n"
                       "line. The entry was removed.");
    }
}

} // namespace

void MP_InitOptions() {
    // The game is given the tool's own "-port" as well (its own arguments are
    // passed on), so a server must start from the same port.
    const int port = M_PortOption();
    // Zero from M_PortOption means that no port was given.
    mp_options.udp_port = port != 0 ? port : MP_DEFAULT_PORT;
}

// Keeps both pointers as they are, so the caller's data must outlive their use. Null is allowed
// for either: without files the fallback entry is listed, and without an executable the name is
// empty rather than null. The selected index is left alone and may no longer fit the new list.
void MP_SetGame(const DataFileInfo *const *installed, const char *executable) {
    installed_files = installed;
    game_executable = executable != nullptr ? executable : "";
}

const char *MP_Executable() {
    return game_executable;
}

// The result points into `game_list`, which the next call for the list, its count or the selected
// entry refills; use it at once and do not store it.
const DataFileInfo *const *MP_GameList() {
    BuildGameList();
    return game_list.data();
}

// The closing null is not counted, so the result is at least 1.
int MP_GameCount() {
    BuildGameList();
    return static_cast<int>(game_list.size()) - 1;
}

const DataFileInfo *MP_SelectedEntry() {
    // This call also rebuilds `game_list`, so it must come before the list is indexed.
    const int count = MP_GameCount();
    const int index = mp_options.data_file_index;
    // An index outside the list, such as 4 with two games, gives the first entry; the stored index
    // is not corrected here.
    return game_list[index >= 0 && index < count ? index : 0];
}

const char *const *MP_SkillNames(const DataFileInfo *entry, GameVariant family, int player_class) {
    // Tested before the family, since this file has skill names of its own whatever family is
    // passed. A null entry goes by the family alone.
    if (entry != nullptr && std::strcmp(entry->name, "bimm.wad") == 0) {
        return bimm_skill_names;
    }
    switch (family) {
    case tamsk:
        return player_class == 0   ? fighter_skill_names
               : player_class == 2 ? mage_skill_names
                                   : cleric_skill_names;
    case orvene:
        return orvene_skill_names;
    case sarvane:
        return sarvane_skill_names;
    default:
        return vorl_skill_names;
    }
}

// Besides making the widget, this repairs the selection: an index left over from a longer list
// goes back to 0, and `data_file` is set at once, since no "changed" comes before the user picks
// something.
Widget *MP_NewGameSelector() {
    const DataFileInfo *const *list = MP_GameList();
    const int count = MP_GameCount();
    if (mp_options.data_file_index < 0 || mp_options.data_file_index >= count) {
        mp_options.data_file_index = 0;
    }
    mp_options.data_file = list[mp_options.data_file_index]->name;
    // With a single game there is nothing to choose, so a plain label takes the place of the
    // drop-down.
    if (count < 2) {
        return GD_MakeLabel(list[0]->description);
    }
    std::vector<const char *> descriptions;
    for (int i = 0; i < count; ++i) {
        descriptions.push_back(list[i]->description);
    }
    // The drop-down list keeps the array, so it lasts until the program
    // ends; windows built later over the same list share it.
    static std::vector<std::vector<const char *>> kept;
    // Compares the description pointers, not their texts, and only with the latest array. When
    // `kept` grows, the inner vectors are moved but their buffers stay where they are, so
    // drop-downs made earlier still point at valid arrays.
    if (kept.empty() || kept.back() != descriptions) {
        kept.push_back(std::move(descriptions));
    }
    Dropdown *selector = GD_MakeDropdown(&mp_options.data_file_index, kept.back().data(), count);
    GD_Connect(selector, "changed", GameChosen, nullptr);
    return selector;
}

void MP_OpenExtraParams(Widget *, void *) {
    Window *window = GD_OpenWindow("Extra command line parameters");
    // Taken by reference, so that `&slot` is the element in `mp_options` itself, which outlives
    // the window; a copy would be gone before the first edit.
    for (char *&slot : mp_options.extra_params) {
        TextBox *box = GD_MakeTextBox(&slot, 70);
        GD_Connect(box, "changed", ParameterChanged, &slot);
        GD_Append(window, box);
    }
}

void MP_OpenAddWads(Widget *, void *) {
    Window *window = GD_OpenWindow("Add WADs");
    for (char *&slot : mp_options.extra_wads) {
        FileSelector *selector =
            GD_MakeFileSelector(&slot, 60, "Select a WAD file", wad_extensions);
        GD_Connect(selector, "changed", WadChanged, &slot);
        GD_Append(window, selector);
    }
}

WindowAction *MP_NewAddWadsAction() {
    WindowAction *action = GD_MakeAction('w', "Add WADs");
    GD_Connect(action, "pressed", MP_OpenAddWads, nullptr);
    return action;
}

void MP_AddExtraParams(LaunchRequest *launch) {
    for (const char *param : mp_options.extra_params) {
        if (param != nullptr && param[0] != '\0') {
            // Goes through "%s" so that a percent sign typed by the user is written as it is.
            EX_AddArg(launch, "%s", param);
        }
    }
}

void MP_AddWadFiles(LaunchRequest *launch) {
    for (const char *wad : mp_options.extra_wads) {
        if (wad != nullptr && wad[0] != '\0') {
            // Each file gets a -file line of its own, then its name on the next. The quotes keep a
            // name with blanks in one piece and rely on WadChanged having refused names that hold
            // a quote.
            EX_AddArg(launch, "-file");
            EX_AddArg(launch, "\"%s\"", wad);
        }
    }
}
