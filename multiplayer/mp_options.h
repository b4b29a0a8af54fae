// The unsaved choices of the windows that start or join a game, the game
// list they choose from, and the pieces those windows share: the game
// selector, the "Extra command line parameters" and "Add WADs" windows and
// the writers that put their texts into the game's response file.
#pragma once

#include <cstdint>

#include "common/d_mode.h"

struct LaunchRequest;
struct Widget;
struct WindowAction;

// Slots of the extra parameter and extra WAD windows.
inline constexpr int MP_SLOT_COUNT = 10;
// The port a server uses unless "-port" names another.
inline constexpr int MP_DEFAULT_PORT = 2342;

// One process-wide set, kept while the program runs and never saved.
struct MultiplayerOptions {
    int32_t data_file_index = -1;    // entry of the game list
    const char *data_file = nullptr; // its file name (borrowed), given as "-iwad"
    int32_t skill_index = 2;         // the game receives index + 1
    int32_t warp_form = 1;           // 0 episode and map, 1 map only
    int32_t warp_episode = 1;
    int32_t warp_map = 1;
    int32_t player_class = 0;       // Tamsk: 0 Fighter, 1 Cleric, 2 Mage
    int32_t game_type = 0;          // 0 co-operative, 1 deathmatch, 2 deathmatch 2.0
    int32_t alt_deathmatch = 0;     // Orvene: 0 normal deathmatch, 1 items respawn
    int32_t time_limit_minutes = 0; // 0: no limit
    int32_t no_monsters = 0;
    int32_t fast_monsters = 0;
    int32_t respawn_monsters = 0;
    int32_t private_server = 0;
    int32_t udp_port = MP_DEFAULT_PORT;
    // Texts edited by input boxes and file selectors: malloc'd, replaced on
    // every commit, or none.
    char *connect_address = nullptr;
    char *extra_params[MP_SLOT_COUNT] = {};
    char *extra_wads[MP_SLOT_COUNT] = {};
};

extern MultiplayerOptions mp_options;

// Start-up: reads the tool's own "-port" (a bad one ends the program there)
// and starts `udp_port` from it, since the game receives that option too.
void MP_InitOptions();

// Static name tables, shown exactly.
extern const char *const game_type_names[3];
extern const char *const orvene_game_type_names[2];
extern const char *const player_class_names[3];
extern const char *const vorl_skill_names[5];
extern const char *const bimm_skill_names[5];
extern const char *const sarvane_skill_names[5];
extern const char *const fighter_skill_names[5];
extern const char *const cleric_skill_names[5];
extern const char *const mage_skill_names[5];
extern const char *const orvene_skill_names[5];
// The file name extensions the WAD file selectors offer, ended by none.
extern const char *const wad_extensions[4];

// What these windows take from the program's top level, handed over once the
// game is chosen: the installed data files of the current family (ended by a
// null pointer; none or an empty list gives the family's fallback entry), the
// and the game executable's file name.
void MP_SetGame(const DataFileInfo *const *installed, const char *executable);
const char *MP_Executable();

// The game list: the installed data files, or the one-entry fallback of the
// current family when none is installed; ended by a null pointer.
const DataFileInfo *const *MP_GameList();
int MP_GameCount();
// The entry at `data_file_index` (the first one while that is out of range).
const DataFileInfo *MP_SelectedEntry();
// The five skill names for a game list entry in a family and, for Tamsk, a
// player class.
const char *const *MP_SkillNames(const DataFileInfo *entry, GameVariant family, int player_class);

// The game list's selector: a drop-down list over the descriptions when it
// holds two or more entries (its "changed" sets `data_file`), else a label.
// Brings `data_file_index` into range and sets `data_file`.
Widget *MP_NewGameSelector();

// "pressed" handlers: the "Extra command line parameters" window (ten input
// boxes on `extra_params`) and the "Add WADs" window (ten file selectors on
// `extra_wads`). A slot whose text could not be written as one line of the
// response file is emptied, and a message box says why.
void MP_OpenExtraParams(Widget *widget, void *data);
void MP_OpenAddWads(Widget *widget, void *data);
// Key w, "Add WADs": opens MP_OpenAddWads.
WindowAction *MP_NewAddWadsAction();

// Each present, non-empty extra parameter as one line, exactly as typed.
void MP_AddExtraParams(LaunchRequest *launch);
// For each present, non-empty extra WAD: the line "-file", then the file
// name in double quotes.
void MP_AddWadFiles(LaunchRequest *launch);
