// The shared pieces of the start and join windows: the game list and its
// fallback, the selector, the skill names, the extra parameter and WAD
// windows and the writers that put them into the response file.
#include "multiplayer/mp_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/d_game.h"
#include "common/m_argv.h"
#include "glyphdeck/gd_editing_support.h"
#include "launch/launch.h"
#include "multiplayer/mp_test_support.h"
#include "support/args.h"
#include "support/test_support.h"

using gdedit::Press;
using gdedit::Type;
using mptest::Heap;
using mptest::ResetOptions;
using mptest::Written;
using test_support::RunInChild;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class OptionsTest : public mptest::MultiplayerTest {};

TEST_F(OptionsTest, TheWritersSkipEmptySlotsAndWriteTextsAsTyped) {
    struct Case {
        std::vector<const char *> params, wads;
        std::string params_out, wads_out;
    };
    // Null and empty slots leave no trace in the output, not even a blank line. A parameter is
    // written unchanged on its own line, so quotes and percent signs must survive. A WAD takes two
    // lines, "-file" and then its name in double quotes, which keeps "/my wads/b c.deh" in one
    // piece.
    const Case cases[] = {
        {{}, {}, "", ""},
        {{"-nomusic", nullptr, "", "-set %d 100%", "-config \"my file.cfg\""},
         {nullptr, "a.wad", "", "/my wads/b c.deh"},
         "-nomusic\n-set %d 100%\n-config \"my file.cfg\"\n",
         "-file\n\"a.wad\"\n-file\n\"/my wads/b c.deh\"\n"},
        // The tenth slot counts as well as the first.
        {{"-a", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "-j"},
         {"1.wad", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          "10.lmp"},
         "-a\n-j\n",
         "-file\n\"1.wad\"\n-file\n\"10.lmp\"\n"},
    };
    for (const Case &c : cases) {
        // Needed for each case, because a case fills only as many slots as it lists and would
        // otherwise write texts left by the one before.
        ResetOptions();
        for (size_t i = 0; i < c.params.size(); ++i) {
            mp_options.extra_params[i] = Heap(c.params[i]);
        }
        for (size_t i = 0; i < c.wads.size(); ++i) {
            mp_options.extra_wads[i] = Heap(c.wads[i]);
        }
        EXPECT_EQ(Written(MP_AddExtraParams), c.params_out);
        EXPECT_EQ(Written(MP_AddWadFiles), c.wads_out);
    }
}

TEST_F(OptionsTest, AnEmptyGameListFallsBackToTheFamilysOwnEntry) {
    struct Case {
        GameVariant family;
        const char *name;
        GameVariant variant;
        GameMode mode;
        const char *description;
    };
    // The last row shows that a family of none is treated as vorl.
    const Case cases[] = {
        {vorl, "vorl.wad", vorl, registered, "Vorl"},
        {sarvane, "sarvane.wad", sarvane, retail, "Sarvane"},
        {tamsk, "tamsk.wad", tamsk, commercial, "Tamsk"},
        {orvene, "orvene1.wad", orvene, commercial, "Orvene"},
        {none, "vorl.wad", vorl, registered, "Vorl"},
    };
    // A list that holds just its end mark must behave like a null list, so both are tried for each
    // family.
    const DataFileInfo *empty[] = {nullptr};
    for (const Case &c : cases) {
        current_family = c.family;
        for (const DataFileInfo *const *installed : {static_cast<const DataFileInfo **>(nullptr),
                                                     static_cast<const DataFileInfo **>(empty)}) {
            MP_SetGame(installed, "game");
            // Stops the test before the entry is dereferenced if the fallback is not there.
            ASSERT_EQ(MP_GameCount(), 1) << c.family;
            const DataFileInfo *entry = MP_GameList()[0];
            EXPECT_STREQ(entry->name, c.name);
            EXPECT_EQ(entry->variant, c.variant);
            EXPECT_EQ(entry->mode, c.mode);
            EXPECT_STREQ(entry->description, c.description);
            // The fallback list keeps the rule of the installed one: a null follows the last
            // entry.
            EXPECT_EQ(MP_GameList()[1], nullptr);
        }
    }
}

TEST_F(OptionsTest, TheSelectorIsALabelForOneGameAndAListForMore) {
    gdedit::CloseAtEnd close;
    // The tests pick entries of data_file_table by position: 3 is vorl.wad, 5 bimm.wad, 9
    // nalvine1.wad and 12 tamsk.wad. Inserting an entry before them shifts these numbers.
    const DataFileInfo *one[] = {&data_file_table[12], nullptr};
    current_family = tamsk;
    MP_SetGame(one, "game");
    mp_options.data_file_index = 5; // out of range: back to the first
    Widget *label = MP_NewGameSelector();
    EXPECT_EQ(label->widget_kind, &gd_label_kind);
    EXPECT_EQ(static_cast<Label *>(label)->content, "Tamsk");
    EXPECT_EQ(mp_options.data_file_index, 0);
    EXPECT_STREQ(mp_options.data_file, "tamsk.wad");
    // This label was never put into a window, so the test disposes of it itself.
    GD_Dispose(label);

    // No data file: the fallback's label, and its file is still the one passed.
    mp_options.data_file_index = -1;
    // Cleared because the first part left "tamsk.wad" here, which would satisfy the check below
    // even if the selector set nothing.
    mp_options.data_file = nullptr;
    MP_SetGame(nullptr, "game");
    label = MP_NewGameSelector();
    EXPECT_EQ(static_cast<Label *>(label)->content, "Tamsk");
    EXPECT_STREQ(mp_options.data_file, "tamsk.wad");
    GD_Dispose(label);

    current_family = vorl;
    const DataFileInfo *three[] = {&data_file_table[3], &data_file_table[5], &data_file_table[9],
                                   nullptr};
    MP_SetGame(three, "game");
    // Index 1 is within the three entries, so it is kept, and the selector sets the file name to
    // match it at once, before anything is chosen.
    mp_options.data_file_index = 1;
    auto *list = static_cast<Dropdown *>(MP_NewGameSelector());
    ASSERT_EQ(list->widget_kind, &gd_dropdown_kind);
    ASSERT_EQ(list->num_values, 3);
    EXPECT_STREQ(list->values[0], "Vorl");
    EXPECT_STREQ(list->values[1], "Bimm Quest");
    EXPECT_STREQ(list->values[2], "Nalvine: Phase 1");
    // The list works on the option itself, so a choice needs no copying back.
    EXPECT_EQ(list->variable, &mp_options.data_file_index);
    EXPECT_STREQ(mp_options.data_file, "bimm.wad");
    // Choosing through the real pop-up sets the file name.
    Window *window = gdedit::OpenBareWindow(10, 5);
    GD_Append(window, list);
    gdedit::Paint();
    Press(SDLK_RETURN); // opens the pop-up
    // Moves from entry 1 to entry 2; Enter then takes it. Both the index and the file name must
    // follow, since the name is stored separately.
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    EXPECT_EQ(mp_options.data_file_index, 2);
    EXPECT_STREQ(mp_options.data_file, "nalvine1.wad");
}

TEST_F(OptionsTest, SkillNamesFollowTheFileTheFamilyAndTheClass) {
    const DataFileInfo *bimm_entry = &data_file_table[5];
    const DataFileInfo *vorl_entry = &data_file_table[3];
    struct Case {
        const DataFileInfo *entry;
        GameVariant family;
        int player_class;
        const char *first, *last;
    };
    // The bimm entry gives the same names under two families, so the file is looked at before the
    // family. For tamsk the class chooses the set: 0 begins with "Squire", 1 with "Apprentice", 2
    // with "Altar boy". A class outside that range, here 7, gets the names of class 1. A family of
    // none gets those of vorl.
    const Case cases[] = {
        {bimm_entry, vorl, 0, "Easy does it", "SUPER SLIMEY!"},
        {bimm_entry, tamsk, 0, "Easy does it", "SUPER SLIMEY!"}, // the file name wins
        {vorl_entry, vorl, 0, "I'm too young to die.", "NIGHTMARE!"},
        {&data_file_table[10], sarvane, 0, "Thou needeth a wet-nurse",
         "Black plague possesses thee"},
        {&data_file_table[12], tamsk, 0, "Squire", "Titan"},
        {&data_file_table[12], tamsk, 1, "Apprentice", "Archimage"},
        {&data_file_table[12], tamsk, 2, "Altar boy", "Pope"},
        {&data_file_table[12], tamsk, 7, "Apprentice", "Archimage"},
        {&data_file_table[13], orvene, 0, "Training", "Bloodbath"},
        {vorl_entry, none, 0, "I'm too young to die.", "NIGHTMARE!"},
    };
    for (const Case &c : cases) {
        const char *const *names = MP_SkillNames(c.entry, c.family, c.player_class);
        EXPECT_STREQ(names[0], c.first) << c.entry->name << " " << c.family << c.player_class;
        // There are five skills, so index 4 is the last one.
        EXPECT_STREQ(names[4], c.last) << c.entry->name << " " << c.family << c.player_class;
    }
    // The cases compare only the ends of each set; these two look at names in between, spelled
    // exactly as the tables have them.
    EXPECT_STREQ(cleric_skill_names[2], "Sorceror");
    EXPECT_STREQ(mage_skill_names[1], "Acolyte");
}

// The widgets of a kind among a table's cells, in order.
std::vector<Widget *> OfKind(const Table *table, const WidgetKind *kind) {
    std::vector<Widget *> found;
    for (Widget *cell : table->cells) {
        // Cells may also be entries without a widget, which have no kind to compare. Only the
        // table's own cells are searched, so widgets nested in another container are not found.
        if (GD_IsWidgetEntry(cell) && cell->widget_kind == kind) {
            found.push_back(cell);
        }
    }
    return found;
}

// Types into the slot of a window: Enter starts editing, the text, Enter
// commits.
void TypeIntoFocused(const char *text) {
    Press(SDLK_RETURN);
    Type(text);
    Press(SDLK_RETURN);
}

TEST_F(OptionsTest, TheSmallWindowsEditTheirSlotsAndRefuseUnwritableTexts) {
    gdedit::CloseAtEnd close;
    MP_OpenAddWads(nullptr, nullptr);
    Window *wads = GD_TopWindow();
    ASSERT_EQ(*wads->title_text, "Add WADs");
    // The order of the cells is the order of the slots, so selector 0 edits extra_wads[0].
    const std::vector<Widget *> selectors = OfKind(wads, &gd_fileselector_kind);
    ASSERT_EQ(selectors.size(), size_t{MP_SLOT_COUNT});
    auto *first = static_cast<FileSelector *>(selectors[0]);
    EXPECT_EQ(first->field_width, 60);
    EXPECT_STREQ(first->prompt, "Select a WAD file");
    EXPECT_STREQ(first->extensions[2], "deh");
    // The window is painted before the first key is sent to it. No key moves the focus before
    // typing, so the first slot must already have it.
    gdedit::Paint();
    TypeIntoFocused("my maps.wad");
    EXPECT_STREQ(mp_options.extra_wads[0], "my maps.wad");
    Press(SDLK_DOWN);
    // The writer puts a WAD's name between double quotes, so a quote inside it would end the name
    // early. Such a text is refused on commit: the slot becomes null and a message box opens.
    TypeIntoFocused("bad\"name.wad");
    EXPECT_EQ(mp_options.extra_wads[1], nullptr);
    ASSERT_NE(GD_TopWindow(), wads); // the message box says why
    const std::vector<Widget *> said = OfKind(GD_TopWindow(), &gd_label_kind);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(static_cast<Label *>(said[0])->content.find("quote"), std::string::npos);
    // The box must go first, or the next keys would reach it instead of the WAD window.
    GD_DismissWindow(GD_TopWindow());
    // A line break cannot be typed, but a text may hold one before editing.
    mp_options.extra_wads[2] = Heap("two\nlines.wad");
    // From the second slot to the third, which was filled directly. The two Enters open it and
    // commit it without a change, which shows that the check runs on every commit and not only
    // after typing.
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    Press(SDLK_RETURN);
    EXPECT_EQ(mp_options.extra_wads[2], nullptr);
    ASSERT_NE(GD_TopWindow(), wads);
    GD_DismissWindow(GD_TopWindow());
    // Both refused slots are null by now, so just the first one is written.
    EXPECT_EQ(Written(MP_AddWadFiles), "-file\n\"my maps.wad\"\n");
    GD_DismissWindow(wads);

    MP_OpenExtraParams(nullptr, nullptr);
    Window *params = GD_TopWindow();
    ASSERT_EQ(*params->title_text, "Extra command line parameters");
    const std::vector<Widget *> boxes = OfKind(params, &gd_textbox_kind);
    ASSERT_EQ(boxes.size(), size_t{MP_SLOT_COUNT});
    EXPECT_EQ(static_cast<TextBox *>(boxes[9])->size, 70);
    gdedit::Paint();
    // Quotes are accepted here, unlike in a WAD's name, because a parameter is written as typed
    // with no quotes added around it.
    TypeIntoFocused("-set \"a b\" 100%");
    EXPECT_STREQ(mp_options.extra_params[0], "-set \"a b\" 100%");
    EXPECT_EQ(GD_TopWindow(), params);
    // A lone carriage return counts as a line break too. Each parameter takes one line of the
    // response file, so a break would split it in two.
    mp_options.extra_params[1] = Heap("-a\r-b");
    Press(SDLK_DOWN);
    Press(SDLK_RETURN);
    Press(SDLK_RETURN);
    EXPECT_EQ(mp_options.extra_params[1], nullptr);
    EXPECT_NE(GD_TopWindow(), params);
}

// Each case runs in a child process, because the arguments and the options are globals that other
// tests share; the result comes back as the exit status.
TEST(OptionsPort, AServerStartsFromTheToolsOwnPort) {
    struct Case {
        std::vector<std::string> args;
        int port;
    };
    // Without the option the port is 2342. The last case is the highest port number there is,
    // which has to come through whole.
    const Case cases[] = {{{}, 2342}, {{"-port", "2400"}, 2400}, {{"-port", "65535"}, 65535}};
    for (const Case &c : cases) {
        const int status = RunInChild([&] {
            std::vector<std::string> all = {"quillane-setup"};
            all.insert(all.end(), c.args.begin(), c.args.end());
            test_support::SetArgs(all);
            // A value that no case expects, so a port that MP_InitOptions leaves alone fails the
            // check.
            mp_options.udp_port = 1;
            MP_InitOptions();
            // Ends the child at once, so that it does not go on to run the rest of the test
            // program.
            _exit(mp_options.udp_port == c.port ? 0 : 1);
        });
        EXPECT_EQ(status, 0);
    }
}

} // namespace
