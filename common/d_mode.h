// Game variants and modes, the known data files and their level ranges.
#pragma once

#include "common/d_game.h"

// How a data file lays out its levels. `undetermined` only serves as a
// wildcard in D_DescriptionFor.
enum GameMode : int { shareware = 0, registered, commercial, retail, undetermined };

// The variant masks of the four families.
inline constexpr int VORL_FAMILY_MASK = 0x3f;
inline constexpr int SARVANE_FAMILY_MASK = 0x40;
inline constexpr int TAMSK_FAMILY_MASK = 0x80;
inline constexpr int ORVENE_FAMILY_MASK = 0x100;

// One known data file.
struct DataFileInfo {
    const char *name;
    GameVariant variant;
    GameMode mode;
    const char *description;
};

inline constexpr int DATA_FILE_COUNT = 14;
// The known data files, in the order of every list of installed ones.
extern const DataFileInfo data_file_table[DATA_FILE_COUNT];

// 1 if the variant in that mode has the level, else 0.
int D_LevelExists(GameVariant variant, GameMode mode, int episode, int map);
// Number of consecutive episodes from 1 on whose first map exists.
int D_CountEpisodes(GameVariant variant, GameMode mode);
// 1 if the variant's levels are named by episode and map, 0 if by map only.
int D_LevelsHaveEpisodes(GameVariant variant);
// File name of the first data file of exactly that variant and mode, or
// "unknown.wad".
const char *D_DataFileFor(GameVariant variant, GameMode mode);
// Description of the first data file of the variant in that mode (any mode
// for `undetermined`), or "Unknown game?".
const char *D_DescriptionFor(GameVariant variant, GameMode mode);
