// The constant tables of game data and their lookups.
#include "common/d_mode.h"

const DataFileInfo data_file_table[DATA_FILE_COUNT] = {
    {"vorl2.wad", vorl2, commercial, "Vorl II"},
    {"morvessa.wad", morvessa, commercial, "Final Vorl: Morvessa Experiment"},
    {"oxa.wad", oxa, commercial, "Final Vorl: OXA: Rivenfall"},
    {"vorl.wad", vorl, retail, "Vorl"},
    {"vorl1.wad", vorl, shareware, "Vorl Shareware"},
    {"bimm.wad", bimm, retail, "Bimm Quest"},
    {"zelt.wad", zelt, commercial, "Zelt"},
    {"nalvdm.wad", vorl2, commercial, "NalvDM"},
    {"nalvine2.wad", vorl2, commercial, "Nalvine: Phase 2"},
    {"nalvine1.wad", vorl, retail, "Nalvine: Phase 1"},
    {"sarvane.wad", sarvane, retail, "Sarvane"},
    {"sarvane1.wad", sarvane, shareware, "Sarvane Shareware"},
    {"tamsk.wad", tamsk, commercial, "Tamsk"},
    {"orvene1.wad", orvene, commercial, "Orvene"},
};

namespace {

struct LevelRange {
    GameVariant variant;
    GameMode mode;
    int episodes;
    int maps;
};

// Searched in order; the first row of the variant and mode counts.
constexpr LevelRange level_ranges[] = {
    {bimm, retail, 1, 5},          {vorl, shareware, 1, 9},    {vorl, registered, 3, 9},
    {vorl, retail, 4, 9},          {vorl2, commercial, 1, 32}, {oxa, commercial, 1, 32},
    {morvessa, commercial, 1, 32}, {zelt, commercial, 1, 32},  {sarvane, shareware, 1, 9},
    {sarvane, registered, 3, 9},   {sarvane, retail, 5, 9},    {tamsk, commercial, 1, 60},
    {orvene, commercial, 1, 34},
};

} // namespace

int D_LevelExists(GameVariant variant, GameMode mode, int episode, int map) {
    // Sarvane has episodes beyond its regular range that hold only a few
    // maps.
    if (variant == sarvane && mode == retail && episode == 6) {
        return map >= 1 && map <= 3;
    }
    if (variant == sarvane && mode == registered && episode == 4) {
        return map == 1;
    }

    for (const LevelRange &range : level_ranges) {
        if (range.variant == variant && range.mode == mode) {
            return episode >= 1 && episode <= range.episodes && map >= 1 && map <= range.maps;
        }
    }
    return 0;
}

int D_CountEpisodes(GameVariant variant, GameMode mode) {
    int episodes = 0;
    while (D_LevelExists(variant, mode, episodes + 1, 1)) {
        ++episodes;
    }
    return episodes;
}

int D_LevelsHaveEpisodes(GameVariant variant) {
    return variant == vorl || variant == bimm || variant == sarvane;
}

const char *D_DataFileFor(GameVariant variant, GameMode mode) {
    for (const DataFileInfo &info : data_file_table) {
        if (info.variant == variant && info.mode == mode) {
            return info.name;
        }
    }
    return "unknown.wad";
}

const char *D_DescriptionFor(GameVariant variant, GameMode mode) {
    for (const DataFileInfo &info : data_file_table) {
        if (info.variant == variant && (mode == undetermined || info.mode == mode)) {
            return info.description;
        }
    }
    return "Unknown game?";
}
