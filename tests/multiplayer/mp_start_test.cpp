// The start and level warp windows: their rows, the game arguments in their
// order, the level selector of each level form, the skill and warp updates
// and the port box.
#include "multiplayer/mp_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/d_game.h"
#include "glyphdeck/gd_editing_support.h"
#include "launch/launch.h"
#include "multiplayer/mp_options.h"
#include "multiplayer/mp_test_support.h"
#include "support/test_support.h"

using gdedit::Press;
using gdedit::Type;
using mptest::Heap;
using mptest::ResetOptions;

namespace {

// Compares by value and returns a pointer into data_file_table itself, or null when no row has the
// name. A misspelt name therefore puts a null into the list given to Install, which looks the same
// as the terminator Install appends.
const DataFileInfo *Row(const char *name) {
    for (const DataFileInfo &row : data_file_table) {
        if (std::string(row.name) == name) {
            return &row;
        }
    }
    return nullptr;
}

// The lambda captures the server flag so that MP_AddGameArgs fits the one-argument writer the
// shared helper calls. The text comes from a fresh response file, so nothing from an earlier call
// is in it.
std::string Written(bool server) {
    return mptest::Written([server](LaunchRequest *request) { MP_AddGameArgs(request, server); });
}

// The texts of the widgets of a table (labels, buttons, check boxes,
// separators; tables inside are entered), in order.
void CollectTexts(const Table *table, std::vector<std::string> &texts) {
    for (Widget *cell : table->cells) {
        // A cell need not hold a widget, so this check has to come before widget_kind is read.
        if (!GD_IsWidgetEntry(cell)) {
            continue;
        }
        // The address of the kind record serves as the type tag. Each cast below is valid only
        // because its own kind was compared first.
        if (cell->widget_kind == &gd_label_kind) {
            texts.push_back(static_cast<Label *>(cell)->content);
        } else if (cell->widget_kind == &gd_button_kind) {
            texts.push_back(static_cast<Button *>(cell)->label);
        } else if (cell->widget_kind == &gd_checkbox_kind) {
            texts.push_back(static_cast<CheckBox *>(cell)->label);
        } else if (cell->widget_kind == &gd_separator_kind &&
                   static_cast<Separator *>(cell)->label) {
            // The label of a separator is optional; one without a label adds nothing to the list,
            // not even an empty text.
            texts.push_back(*static_cast<Separator *>(cell)->label);
        } else if (cell->widget_kind == &gd_table_kind) {
            // Entering the inner table at its own place keeps the texts in reading order: what it
            // holds comes before the cells that follow it.
            CollectTexts(static_cast<Table *>(cell), texts);
        }
    }
}

std::string Joined(const Table *table) {
    std::vector<std::string> texts;
    CollectTexts(table, texts);
    std::string all;
    for (const std::string &t : texts) {
        // The bar follows the last text too, so two texts give "Game|Vorl|" and an empty table
        // gives "". It also makes trailing spaces in a label visible in the expected strings.
        all += t + "|";
    }
    return all;
}

// The level selector as a grid of button labels ("" for an empty cell),
// without the window's first two rows (column struts and the top rule).
std::vector<std::vector<std::string>> Grid(const Window *window) {
    std::vector<std::vector<std::string>> rows;
    const int columns = window->columns;
    // Starting at a multiple of the column count matters: with 6 columns the first index is 12,
    // and 12 % 6 is 0, so a row is opened before rows.back() is used.
    for (int i = 2 * columns; i < window->cell_count(); ++i) {
        if ((i % columns) == 0) {
            rows.emplace_back();
        }
        Widget *cell = window->cells[i];
        // The cast has no kind check, so this helper suits only windows whose widgets after the
        // first two rows are buttons.
        rows.back().push_back(GD_IsWidgetEntry(cell) ? static_cast<Button *>(cell)->label : "");
    }
    return rows;
}

// Adds a chosen set of data files to the started toolkit. The list is a member so that the array
// passed to MP_SetGame stays alive for the whole test, and so that tests can compare against its
// rows by index.
class GameWindowTest : public mptest::MultiplayerTest {
  protected:
    // Replaces the family and the list of data files together. The family is set before MP_SetGame
    // runs, and the earlier array must not be used once the new one has been moved in.
    void Install(GameVariant family, std::vector<const DataFileInfo *> rows) {
        current_family = family;
        installed = std::move(rows);
        // The array carries no length, so a null marks its end. An empty list becomes just this
        // null, which is how the tests describe a game without data files.
        installed.push_back(nullptr);
        MP_SetGame(installed.data(), "game");
    }
    // Reads through the button of the newest game window, so it may be called only while such a
    // window is open.
    std::string WarpLabel() const { return MP_WarpButton()->label; }
    std::vector<const DataFileInfo *> installed;
};

// Each case builds its window, changes the options and compares the complete text, so a missing,
// extra or misplaced argument fails it.
TEST_F(GameWindowTest, TheGameArgumentsComeInTheirOrder) {
    struct Case {
        const char *what;
        GameVariant family;
        std::vector<const DataFileInfo *> installed;
        int index;
        // A plain function pointer is enough because the lambdas capture nothing; they only write
        // to the global options.
        void (*set)();
        bool server;
        std::string expected;
    };
    const Case cases[] = {
        {"right after start-up, single player",
         vorl,
         {Row("vorl2.wad"), Row("vorl.wad")},
         -1,
         [] {},
         false,
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n"},
        {"episode game, monsters and WADs, server defaults",
         vorl,
         {Row("vorl.wad")},
         0,
         [] {
             // The index counts from 0 and the argument from 1: index 4 gives "-skill 5", and the
             // start value 2 gives the "-skill 3" seen in other cases.
             mp_options.skill_index = 4;
             mp_options.no_monsters = 1;
             mp_options.fast_monsters = 1;
             mp_options.respawn_monsters = 1;
             // An episode game writes both numbers, here "-warp 3 7". The map-only games below
             // write just the map, as in "-warp 12".
             mp_options.warp_episode = 3;
             mp_options.warp_map = 7;
             // Slots 0 and 2 are filled and slot 1 stays null, so the gap must be skipped.
             // Parameters come out unchanged and first, whereas the WADs come last, each quoted
             // after its own -file. The texts are heap copies because ResetOptions frees them.
             mp_options.extra_params[0] = Heap("-nomusic");
             mp_options.extra_params[2] = Heap("-set \"x\" 50%");
             mp_options.extra_wads[1] = Heap("/my wads/a.wad");
             mp_options.extra_wads[3] = Heap("b.deh");
         },
         true,
         "-nomusic\n-set \"x\" 50%\n-iwad vorl.wad\n-skill 5\n-nomonsters\n-fast\n-respawn\n"
         "-warp 3 7\n-server\n-port 2342\n-file\n\"/my wads/a.wad\"\n-file\n\"b.deh\"\n"},
        {"deathmatch with a time limit, private",
         vorl,
         {Row("vorl2.wad")},
         0,
         [] {
             mp_options.game_type = 1;
             mp_options.time_limit_minutes = 15;
             mp_options.private_server = 1;
             mp_options.udp_port = 2400;
             mp_options.warp_map = 12;
         },
         true,
         "-iwad vorl2.wad\n-skill 3\n-warp 12\n-server\n-port 2400\n-deathmatch\n-timer 15\n"
         "-privateserver\n"},
        {"deathmatch 2.0; server options are left out for a single player",
         vorl,
         {Row("vorl2.wad")},
         0,
         [] {
             mp_options.game_type = 2;
             // Both this limit and the private flag are set although the case is for a single
             // player, to show that neither reaches the file without server mode.
             mp_options.time_limit_minutes = 5;
             mp_options.private_server = 1;
         },
         false,
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n"},
        {"deathmatch 2.0 as server, no time limit",
         vorl,
         {Row("vorl2.wad")},
         0,
         [] { mp_options.game_type = 2; },
         true,
         "-iwad vorl2.wad\n-skill 3\n-warp 1\n-server\n-port 2342\n-altdeath\n"},
        {"Tamsk passes the class",
         tamsk,
         {Row("tamsk.wad")},
         0,
         [] {
             // Unlike the skill, the class is written as it is stored: 2 gives "-class 2".
             mp_options.player_class = 2;
             mp_options.skill_index = 0;
             mp_options.warp_map = 40;
         },
         false,
         "-iwad tamsk.wad\n-skill 1\n-class 2\n-warp 40\n"},
        {"Orvene's normal deathmatch adds no game type",
         orvene,
         {},
         0,
         [] { mp_options.alt_deathmatch = 0; },
         true,
         "-iwad orvene1.wad\n-skill 3\n-warp 1\n-server\n-port 2342\n"},
        {"Orvene's items respawn is -altdeath",
         orvene,
         {Row("orvene1.wad")},
         0,
         [] { mp_options.alt_deathmatch = 1; },
         true,
         "-iwad orvene1.wad\n-skill 3\n-warp 1\n-server\n-port 2342\n-altdeath\n"},
        {"Sarvane without data files passes its fallback",
         sarvane,
         {},
         0,
         [] {
             mp_options.warp_episode = 6;
             mp_options.warp_map = 2;
         },
         false,
         "-iwad sarvane.wad\n-skill 3\n-warp 6 2\n"},
    };
    for (const Case &c : cases) {
        gdedit::CloseAtEnd close;
        // Frees the texts of the case before and restores the start values, so that no setting
        // carries over into the expected text of this case.
        ResetOptions();
        Install(c.family, c.installed);
        // Set between Install and the build so that the window is built for this choice. With -1
        // the expected text names the first installed file.
        mp_options.data_file_index = c.index;
        Window *window = MP_BuildGameWindow("Start multiplayer game", c.server);
        // The settings go in after the build, so the written text shows these values and not ones
        // that building the window chose.
        c.set();
        EXPECT_EQ(Written(c.server), c.expected) << c.what;
        GD_DismissWindow(window);
    }
}

TEST_F(GameWindowTest, ServerRowsAppearOnlyInServerMode) {
    gdedit::CloseAtEnd close;
    // Only the warp window can use this prefix. The server window puts the game type and time
    // limit between the warp button and the monster options, so its text is spelled out in full.
    const std::string always = "Game|Vorl|Skill|Level warp|E1M1|Monster options|Monsters enabled|"
                               "Fast monsters|Respawning monsters|";
    Install(vorl, {Row("vorl.wad")});
    Window *warp = MP_BuildGameWindow("Level Warp", false);
    EXPECT_EQ(Joined(warp), always + "Add extra parameters...|");
    // The action buttons are not cells of the table, so Joined does not show them and they are
    // checked by slot.
    EXPECT_EQ(warp->action_slots[1]->label, "Add WADs");
    EXPECT_EQ(warp->action_slots[1]->hotkey, 'w');
    EXPECT_EQ(warp->action_slots[2]->label, "Start");
    EXPECT_EQ(warp->action_slots[2]->hotkey, KEY_F10);
    EXPECT_EQ(warp->action_slots[0]->label, "Close");
    GD_DismissWindow(warp);

    Window *start = MP_BuildGameWindow("Start multiplayer game", true);
    EXPECT_EQ(Joined(start), "Game|Vorl|Skill|Level warp|E1M1|Game type|Time limit|minutes|"
                             "Monster options|Monsters enabled|Fast monsters|"
                             "Respawning monsters|Advanced|UDP port|"
                             "Register with master server|Add extra parameters...|");
    GD_DismissWindow(start);

    Install(tamsk, {Row("tamsk.wad")});
    start = MP_BuildGameWindow("Start multiplayer game", true);
    // Only the start of the text is searched for, since this step is about the class row coming
    // between the game and the skill, and about the map-only label.
    EXPECT_NE(Joined(start).find("Game|Tamsk|Character class |Skill|Level warp|MAP01|Game type|"),
              std::string::npos)
        << Joined(start);
}

TEST_F(GameWindowTest, TheGameTypeListFollowsTheFamily) {
    gdedit::CloseAtEnd close;
    struct Case {
        GameVariant family;
        // The option the list edits, compared by address. Orvene's list is bound to
        // alt_deathmatch, while the other families' lists are bound to game_type.
        int32_t *variable;
        int count;
        const char *last;
    };
    const Case cases[] = {
        {vorl, &mp_options.game_type, 3, "Deathmatch 2.0"},
        {sarvane, &mp_options.game_type, 2, "Deathmatch"},
        {tamsk, &mp_options.game_type, 2, "Deathmatch"},
        {orvene, &mp_options.alt_deathmatch, 2, "Items respawn"},
        {none, &mp_options.game_type, 3, "Deathmatch 2.0"},
    };
    for (const Case &c : cases) {
        // No data files are installed, so the family alone decides which list is built.
        Install(c.family, {});
        Window *window = MP_BuildGameWindow("Start multiplayer game", true);
        std::vector<Dropdown *> lists;
        // Only the window's own cells are searched; a list inside a nested table would not be
        // found here.
        for (Widget *cell : window->cells) {
            if (GD_IsWidgetEntry(cell) && cell->widget_kind == &gd_dropdown_kind) {
                lists.push_back(static_cast<Dropdown *>(cell));
            }
        }
        // The last drop-down list is the game type.
        ASSERT_FALSE(lists.empty());
        Dropdown *types = lists.back();
        EXPECT_EQ(types->variable, c.variable) << c.family;
        // Must stop the test on a mismatch, because the next line uses the count as an index: 3
        // values means the last one is values[2].
        ASSERT_EQ(types->num_values, c.count) << c.family;
        EXPECT_STREQ(types->values[c.count - 1], c.last) << c.family;
        GD_DismissWindow(window);
    }
}

TEST_F(GameWindowTest, TheLevelSelectorOffersTheLevelsOfEachForm) {
    gdedit::CloseAtEnd close;
    // Map only: ten maps a column, only those that exist.
    for (const char *name : {"tamsk.wad", "orvene1.wad", "vorl2.wad"}) {
        const DataFileInfo *entry = Row(name);
        // The table row of vorl2.wad has the variant vorl2, but the family it belongs to is vorl.
        // For the other two files variant and family are the same.
        Install(entry->variant == vorl2 ? vorl : entry->variant, {entry});
        Window *game = MP_BuildGameWindow("Level Warp", false);
        mp_options.warp_map = 23;
        // Writing the option does not touch the button, so the label has to be refreshed by hand
        // before it is compared.
        MP_UpdateWarpLabel();
        EXPECT_EQ(WarpLabel(), "MAP23");
        MP_OpenLevelSelector(nullptr, nullptr);
        Window *levels = GD_TopWindow();
        ASSERT_EQ(*levels->title_text, "Select level");
        EXPECT_EQ(levels->help_page, nullptr);
        const auto grid = Grid(levels);
        ASSERT_EQ(grid.size(), 10u) << name;
        for (int row = 0; row < 10; ++row) {
            ASSERT_EQ(grid[row].size(), 6u);
            for (int column = 0; column < 6; ++column) {
                // Cells are stored row by row but maps run down the columns: column 2, row 2 is 2
                // * 10 + 2 + 1 = 23.
                const int map = column * 10 + row + 1;
                const std::string label =
                    std::string(map < 10 ? " MAP0" : " MAP") + std::to_string(map) + " ";
                // The expectation comes from the game's own level check and not from a fixed list,
                // so a gap must show as an empty cell at its usual place. These games have no
                // episodes, and 1 is passed for the episode.
                const bool exists = D_LevelExists(entry->variant, entry->mode, 1, map);
                EXPECT_EQ(grid[row][column], exists ? label : "") << name << " " << map;
            }
        }
        // The selector opens with the focus on the current level, which is where the key presses
        // below start from.
        auto *focused = static_cast<Button *>(GD_CurrentLeaf(levels));
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->label, " MAP23 ");
        // Choosing: the level below, then Enter.
        Press(SDLK_DOWN);
        // Enter has to store the level, refresh the warp button and close the selector; the next
        // three checks cover these in turn.
        Press(SDLK_RETURN);
        EXPECT_EQ(GD_TopWindow(), game);
        EXPECT_EQ(mp_options.warp_map, 24);
        EXPECT_EQ(WarpLabel(), "MAP24");
        GD_DismissWindow(game);
    }
    EXPECT_EQ(GD_TopWindow(), nullptr); // nothing of the above is left
}

TEST_F(GameWindowTest, EpisodeGamesHaveAColumnPerEpisode) {
    gdedit::CloseAtEnd close;
    struct Case {
        GameVariant family;
        const char *name;
        size_t columns, rows;
        std::vector<std::string> last_column; // top to bottom
    };
    const std::vector<std::string> nine = {" E4M1 ", " E4M2 ", " E4M3 ", " E4M4 ", " E4M5 ",
                                           " E4M6 ", " E4M7 ", " E4M8 ", " E4M9 "};
    const Case cases[] = {
        {vorl, "vorl.wad", 4, 9, nine},
        {vorl, "bimm.wad", 1, 5, {" E1M1 ", " E1M2 ", " E1M3 ", " E1M4 ", " E1M5 "}},
        {sarvane, "sarvane.wad", 6, 9, {" E6M1 ", " E6M2 ", " E6M3 ", "", "", "", "", "", ""}},
        {sarvane,
         "sarvane1.wad",
         1,
         9,
         {" E1M1 ", " E1M2 ", " E1M3 ", " E1M4 ", " E1M5 ", " E1M6 ", " E1M7 ", " E1M8 ",
          " E1M9 "}},
    };
    for (const Case &c : cases) {
        Install(c.family, {Row(c.name)});
        Window *game = MP_BuildGameWindow("Level Warp", false);
        // The options are not reset between cases. The first case ends on E4M1, so the one-episode
        // game after it must come back to E1M1, as must the last case after E6M1.
        EXPECT_EQ(WarpLabel(), "E1M1");
        MP_OpenLevelSelector(nullptr, nullptr);
        Window *levels = GD_TopWindow();
        const auto grid = Grid(levels);
        ASSERT_EQ(grid.size(), c.rows) << c.name;
        for (size_t row = 0; row < c.rows; ++row) {
            ASSERT_EQ(grid[row].size(), c.columns) << c.name;
            EXPECT_EQ(grid[row].back(), c.last_column[row]) << c.name << " " << row;
            // The first column is full in each of these games, so its labels can be computed,
            // while the last column may end in empty cells and is listed in the case.
            EXPECT_EQ(grid[row].front(), " E1M" + std::to_string(row + 1) + " ") << c.name;
        }
        EXPECT_EQ(static_cast<Button *>(GD_CurrentLeaf(levels))->label, " E1M1 ");
        // The last episode's first map, then Enter.
        for (size_t i = 1; i < c.columns; ++i) {
            Press(SDLK_RIGHT);
        }
        Press(SDLK_RETURN);
        EXPECT_EQ(GD_TopWindow(), game) << c.name;
        EXPECT_EQ(mp_options.warp_episode, static_cast<int>(c.columns));
        EXPECT_EQ(mp_options.warp_map, 1);
        EXPECT_EQ(WarpLabel(), "E" + std::to_string(c.columns) + "M1");
        // The selector opens again on the chosen level.
        MP_OpenLevelSelector(nullptr, nullptr);
        EXPECT_EQ(static_cast<Button *>(GD_CurrentLeaf(GD_TopWindow()))->label,
                  " E" + std::to_string(c.columns) + "M1 ");
        // The selector goes first because it lies on top of the game window.
        GD_DismissWindow(GD_TopWindow());
        GD_DismissWindow(game);
    }
}

TEST_F(GameWindowTest, SwitchingGamesKeepsOnlyALevelTheNewGameHas) {
    gdedit::CloseAtEnd close;
    // The order matters: the choose numbers of the steps below are positions in this list.
    Install(vorl, {Row("vorl2.wad"), Row("vorl.wad"), Row("vorl1.wad"), Row("bimm.wad"),
                   Row("zelt.wad"), Row("nalvine1.wad")});
    mp_options.data_file_index = 0;
    Window *game = MP_BuildGameWindow("Start multiplayer game", true);
    // The window has two columns, and two leading rows come before the game row, so row 2, column
    // 1 is cell 5. The kind check after it guards the cast against a changed layout.
    auto *selector = static_cast<Dropdown *>(game->cells[2 * 2 + 1]);
    ASSERT_EQ(selector->widget_kind, &gd_dropdown_kind);
    EXPECT_EQ(WarpLabel(), "MAP01");
    struct Step {
        int choose;        // entry of the game list
        int episode, map;  // set before the switch (0: leave)
        const char *label; // the warp button afterwards
        const char *first_skill;
    };
    // The steps form one chain, each starting from the level the step before it left. For example,
    // E4M9 is set and kept in the retail game, and the next switch to shareware, which lacks it,
    // falls back to E1M1.
    const Step steps[] = {
        {0, 0, 30, "MAP30", "I'm too young to die."}, // vorl2, MAP30
        {4, 0, 0, "MAP30", "I'm too young to die."},  // zelt: same form, MAP30 exists
        {1, 0, 0, "E1M1", "I'm too young to die."},   // vorl retail: other form
        {5, 2, 3, "E2M3", "I'm too young to die."},   // nalvine1: same form, E2M3 exists
        {1, 4, 9, "E4M9", "I'm too young to die."},   // back to vorl retail, E4M9
        {2, 0, 0, "E1M1", "I'm too young to die."},   // shareware has no E4M9
        {1, 1, 7, "E1M7", "I'm too young to die."},
        {3, 0, 0, "E1M1", "Easy does it"}, // bimm has no E1M7; its own skill names
        {0, 0, 0, "MAP01", "I'm too young to die."},
    };
    for (const Step &s : steps) {
        // The map decides whether anything is set: an episode given with map 0 would be ignored.
        if (s.map != 0) {
            mp_options.warp_map = s.map;
            if (s.episode != 0) {
                mp_options.warp_episode = s.episode;
            }
        }
        // Through the selector's real "changed", as the pop-up raises it.
        mp_options.data_file_index = s.choose;
        // Raising the signal only runs the handler, so the index has to be stored first. The
        // handler then has to bring the file name, the warp label and the skill names into line.
        GD_Raise(selector, "changed");
        EXPECT_EQ(WarpLabel(), s.label) << s.choose;
        EXPECT_STREQ(mp_options.data_file, installed[s.choose]->name);
        EXPECT_STREQ(MP_SkillList()->values[0], s.first_skill) << s.choose;
    }
    // The skill is still the start value after the switches, although the list of names was
    // exchanged on the way.
    EXPECT_EQ(Written(false), "-iwad vorl2.wad\n-skill 3\n-warp 1\n");
}

TEST_F(GameWindowTest, TheClassListRenamesTheSkills) {
    gdedit::CloseAtEnd close;
    Install(tamsk, {Row("tamsk.wad")});
    Window *game = MP_BuildGameWindow("Level Warp", false);
    EXPECT_STREQ(MP_SkillList()->values[0], "Squire");
    mp_options.skill_index = 3;
    // The class list is the second row's drop-down; pick "Mage" through
    // its pop-up.
    auto *classes = static_cast<Dropdown *>(game->cells[3 * 2 + 1]);
    ASSERT_EQ(classes->widget_kind, &gd_dropdown_kind);
    ASSERT_EQ(classes->variable, &mp_options.player_class);
    GD_FocusWidget(game, classes);
    // Enter opens the pop-up on class 0, two presses of Down reach entry 2, and the second Enter
    // takes it.
    Press(SDLK_RETURN);
    Press(SDLK_DOWN);
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    EXPECT_EQ(mp_options.player_class, 2);
    EXPECT_STREQ(MP_SkillList()->values[0], "Altar boy");
    EXPECT_STREQ(MP_SkillList()->values[4], "Pope");
    // Only the names change with the class; the chosen skill keeps its position in the list.
    EXPECT_EQ(mp_options.skill_index, 3);
    mp_options.player_class = 1;
    // Here the option is set directly, so the handler is tested without the pop-up.
    GD_Raise(classes, "changed");
    EXPECT_STREQ(MP_SkillList()->values[0], "Apprentice");
}

TEST_F(GameWindowTest, ClosingTheWindowForgetsItsWidgets) {
    gdedit::CloseAtEnd close;
    Install(vorl, {Row("vorl2.wad"), Row("vorl.wad")});
    Window *first = MP_BuildGameWindow("Level Warp", false);
    Window *second = MP_BuildGameWindow("Start multiplayer game", true);
    // Kept for comparison, since building the second window made its button the current one.
    Button *second_warp = MP_WarpButton();
    // Closing an older game window leaves the newest one's handles.
    GD_DismissWindow(first);
    EXPECT_EQ(MP_WarpButton(), second_warp);
    GD_DismissWindow(second);
    // Closing the window that owns the handles has to clear them, or later updates would write to
    // widgets that are gone.
    EXPECT_EQ(MP_WarpButton(), nullptr);
    EXPECT_EQ(MP_SkillList(), nullptr);
    // A selector of another window (the join window builds one) may still
    // reach the update: it only changes the settings.
    mp_options.data_file_index = 1;
    // No window is open, so the call has to do its work without a skill list or warp button. Index
    // 1 is the episode game, hence the episode form and "E1M1" below.
    MP_UpdateSkillAndWarp(nullptr, nullptr);
    MP_UpdateWarpLabel();
    EXPECT_EQ(mp_options.warp_form, 0);
    char shown[10];
    MP_FormatWarp(shown, sizeof shown);
    EXPECT_STREQ(shown, "E1M1");
}

TEST_F(GameWindowTest, ThePortBoxTakesOnlyPorts) {
    gdedit::CloseAtEnd close;
    Install(vorl, {});
    Window *game = MP_BuildGameWindow("Start multiplayer game", true);
    TextBox *port = nullptr;
    for (Widget *cell : game->cells) {
        // The box is recognised by the option it edits and not by its position, so added rows do
        // not disturb the test.
        if (GD_IsWidgetEntry(cell) && cell->widget_kind == &gd_intbox_kind &&
            static_cast<TextBox *>(cell)->variable == &mp_options.udp_port) {
            port = static_cast<TextBox *>(cell);
        }
    }
    ASSERT_NE(port, nullptr);
    // Five characters are enough for 65535 but also admit 65536 and 99999, so the length alone
    // cannot keep the value in range.
    EXPECT_EQ(port->size, 5);
    GD_FocusWidget(game, port);
    gdedit::Paint();
    struct Case {
        const char *typed;
        // The port expected afterwards. A refused entry keeps the value before it, so the order of
        // the cases counts: "0" leaves the 2400 of the first case.
        int32_t port;
        bool refused;
    };
    const Case cases[] = {
        {"2400", 2400, false}, {"0", 2400, true}, {"65535", 65535, false}, {"65536", 65535, true},
        {"-1", 65535, true},   {"1", 1, false},   {"x", 1, true},          {"99999", 1, true},
    };
    for (const Case &c : cases) {
        // The first Enter starts editing and the one after the typing submits. The typed text
        // takes the place of the old one and is not added to it.
        Press(SDLK_RETURN);
        Type(c.typed);
        Press(SDLK_RETURN);
        EXPECT_EQ(mp_options.udp_port, c.port) << c.typed;
        EXPECT_EQ(GD_TopWindow() != game, c.refused) << c.typed;
        if (GD_TopWindow() != game) {
            // A refusal leaves another window on top; it has to go before the next case, or the
            // next Enter would not reach the box.
            GD_DismissWindow(GD_TopWindow());
        }
    }
}

} // namespace
