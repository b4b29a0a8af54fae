// The variant, mode and data file lookups.
#include "common/d_mode.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

TEST(DataFileTable, HoldsTheFourteenFilesInOrder) {
    const char *names[] = {"vorl2.wad",    "morvessa.wad", "oxa.wad",     "vorl.wad",
                           "vorl1.wad",    "bimm.wad",     "zelt.wad",    "nalvdm.wad",
                           "nalvine2.wad", "nalvine1.wad", "sarvane.wad", "sarvane1.wad",
                           "tamsk.wad",    "orvene1.wad"};
    // Collects the names so that a repeated row shows up: a set drops duplicates, so its size
    // reaches 14 only if the loop met fourteen different names.
    std::set<std::string> distinct;
    for (int i = 0; i < DATA_FILE_COUNT; ++i) {
        EXPECT_STREQ(data_file_table[i].name, names[i]) << i;
        distinct.insert(data_file_table[i].name);
    }
    EXPECT_EQ(distinct.size(), 14u);
    // The indexes are positions in the list above, so reordering the table breaks these checks
    // too. Row 9, for example, is nalvine1.wad, which counts as variant vorl in mode retail.
    EXPECT_EQ(data_file_table[1].variant, morvessa);
    EXPECT_EQ(data_file_table[4].mode, shareware);
    EXPECT_EQ(data_file_table[9].variant, vorl);
    EXPECT_EQ(data_file_table[9].mode, retail);
    EXPECT_STREQ(data_file_table[2].description, "Final Vorl: OXA: Rivenfall");
    EXPECT_STREQ(data_file_table[13].description, "Orvene");
}

// The cases sit on both sides of each limit. Under sarvane, the last episode is cut short: retail
// has maps 1 to 3 in episode 6, so map 3 exists and map 4 does not, while registered has only map
// 1 in episode 4. Episode 0 and map 0 are refused, as numbering starts at 1.
TEST(LevelExists, FollowsTheRangesAndTheSarvaneExceptions) {
    struct Case {
        GameVariant variant;
        GameMode mode;
        int episode, map, expected;
    } cases[] = {
        {sarvane, retail, 6, 3, 1},
        {sarvane, retail, 6, 4, 0},
        {sarvane, retail, 6, 0, 0},
        {sarvane, retail, 5, 9, 1},
        {sarvane, retail, 7, 1, 0},
        {sarvane, registered, 4, 1, 1},
        {sarvane, registered, 4, 2, 0},
        {sarvane, shareware, 4, 1, 0},
        {vorl, retail, 4, 9, 1},
        {vorl, retail, 5, 1, 0},
        {vorl, retail, 0, 1, 0},
        {vorl, retail, 1, 10, 0},
        {vorl, shareware, 1, 9, 1},
        {vorl, shareware, 2, 1, 0},
        {bimm, retail, 1, 5, 1},
        {bimm, retail, 1, 6, 0},
        {tamsk, commercial, 1, 60, 1},
        {tamsk, commercial, 1, 61, 0},
        {orvene, commercial, 1, 34, 1},
        {orvene, commercial, 1, 35, 0},
        {vorl2, commercial, 1, 32, 1},
        {vorl2, commercial, 2, 1, 0},
        // No row for the pair: no level at all.
        {vorl2, retail, 1, 1, 0},
        {none, commercial, 1, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(D_LevelExists(c.variant, c.mode, c.episode, c.map), c.expected)
            << c.variant << " " << c.mode << " E" << c.episode << "M" << c.map;
    }
}

// An episode counts even when it is incomplete: sarvane registered gives 4 because E4M1 exists,
// although E4M2 does not. A pair without a row, such as vorl2 with retail, gives 0.
TEST(CountEpisodes, CountsConsecutiveEpisodesWithAFirstMap) {
    struct Case {
        GameVariant variant;
        GameMode mode;
        int expected;
    } cases[] = {
        {sarvane, retail, 6}, {sarvane, registered, 4}, {sarvane, shareware, 1},
        {vorl, retail, 4},    {vorl, registered, 3},    {tamsk, commercial, 1},
        {bimm, retail, 1},    {vorl2, retail, 0},       {none, undetermined, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(D_CountEpisodes(c.variant, c.mode), c.expected) << c.variant << " " << c.mode;
    }
}

TEST(LevelsHaveEpisodes, OnlyForVorlBimmAndSarvane) {
    // Runs through the enumerators by value, with none included as the last one, and expects 0 for
    // it.
    for (int v = vorl; v <= none; ++v) {
        const auto variant = static_cast<GameVariant>(v);
        const int expected = variant == vorl || variant == bimm || variant == sarvane;
        EXPECT_EQ(D_LevelsHaveEpisodes(variant), expected) << v;
    }
}

// Two rows are vorl with retail, at indexes 3 and 9 of the table, and the earlier one gives
// vorl.wad. A pair without a row gives the name unknown.wad, and undetermined matches no vorl row
// here, unlike in the description lookup.
TEST(DataFileFor, TakesTheFirstRowOfExactlyThatPair) {
    EXPECT_STREQ(D_DataFileFor(vorl2, commercial), "vorl2.wad");
    EXPECT_STREQ(D_DataFileFor(vorl, retail), "vorl.wad");
    EXPECT_STREQ(D_DataFileFor(vorl, shareware), "vorl1.wad");
    EXPECT_STREQ(D_DataFileFor(orvene, commercial), "orvene1.wad");
    EXPECT_STREQ(D_DataFileFor(vorl, commercial), "unknown.wad");
    EXPECT_STREQ(D_DataFileFor(vorl, undetermined), "unknown.wad");
}

// Only undetermined is a wildcard: a definite mode must still match, so tamsk with retail is
// unknown although tamsk with commercial has levels.
TEST(DescriptionFor, TreatsUndeterminedAsAnyMode) {
    EXPECT_STREQ(D_DescriptionFor(vorl, undetermined), "Vorl");
    EXPECT_STREQ(D_DescriptionFor(vorl, shareware), "Vorl Shareware");
    EXPECT_STREQ(D_DescriptionFor(sarvane, shareware), "Sarvane Shareware");
    EXPECT_STREQ(D_DescriptionFor(vorl2, undetermined), "Vorl II");
    EXPECT_STREQ(D_DescriptionFor(none, undetermined), "Unknown game?");
    EXPECT_STREQ(D_DescriptionFor(tamsk, retail), "Unknown game?");
}

} // namespace
