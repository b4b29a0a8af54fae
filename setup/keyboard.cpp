/*
 * Builds the keyboard page and its two windows of further keys, and keeps a key from serving two
 * actions of one kind. Each row pairs a label with a key input that edits a configuration variable
 * directly; after a capture the input's "set" signal brings that variable to
 * SU_ClearDuplicateKeys, which clears the same key from the rest of its group. The rows offered
 * depend on current_family when a window is opened. The page also turns its always-run box into a
 * special value of joyb_speed, which the controller button code shares.
 */
#include "setup/keyboard.h"

#include <vector>

#include "common/d_game.h"
#include "common/m_misc.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "setup/joystick_button.h"
#include "setup/key_capture.h"

// Nonzero makes key captures store a typing key by its place on a US keyboard; 0 makes them prefer
// the code the player's layout gives. The key inputs read it at each press and each drawing, so
// ticking the box on the page takes effect at once.
int vanilla_keyboard_mapping = 1;

namespace {

// Groups of actions of one kind: binding a key to one member takes it away
// from the others. Members are the variables themselves, since some games
// bind a variable under another name.
const std::vector<std::vector<int *>> &ConflictGroups() {
    // Built at the first call and kept from then on. The groups do not follow the layout of the
    // windows: key_pause is listed among the shortcut keys but conflicts with the game actions
    // here. The same key may stand in two groups, so an arrow key can both move the player and
    // move the menu cursor.
    static const std::vector<std::vector<int *>> groups = {
        {&key_left,
         &key_right,
         &key_up,
         &key_down,
         &key_strafeleft,
         &key_straferight,
         &key_fire,
         &key_use,
         &key_strafe,
         &key_speed,
         &key_jump,
         &key_flyup,
         &key_flydown,
         &key_flycenter,
         &key_lookup,
         &key_lookdown,
         &key_lookcenter,
         &key_invleft,
         &key_invright,
         &key_invquery,
         &key_invUse,
         &key_invPop,
         &key_mission,
         &key_invKey,
         &key_invHome,
         &key_invEnd,
         &key_invDrop,
         &key_useartifact,
         &key_pause,
         &key_useHealth,
         &key_weapon1,
         &key_weapon2,
         &key_weapon3,
         &key_weapon4,
         &key_weapon5,
         &key_weapon6,
         &key_weapon7,
         &key_weapon8,
         &key_arti_all,
         &key_arti_health,
         &key_arti_poisonbag,
         &key_arti_blastradius,
         &key_arti_teleport,
         &key_arti_teleportother,
         &key_arti_egg,
         &key_arti_invulnerability,
         &key_prevweapon,
         &key_nextweapon},
        {&key_menu_activate, &key_menu_up, &key_menu_down, &key_menu_left, &key_menu_right,
         &key_menu_back, &key_menu_forward},
        {&key_menu_help,          &key_menu_save,          &key_menu_load,
         &key_menu_volume,        &key_menu_detail,        &key_menu_qsave,
         &key_menu_endgame,       &key_menu_messages,      &key_spy,
         &key_menu_qload,         &key_menu_quit,          &key_menu_gamma,
         &key_menu_incscreen,     &key_menu_decscreen,     &key_menu_screenshot,
         &key_message_refresh,    &key_multi_msg,          &key_multi_msgplayer[0],
         &key_multi_msgplayer[1], &key_multi_msgplayer[2], &key_multi_msgplayer[3]},
        {&key_map_north, &key_map_south, &key_map_east, &key_map_west, &key_map_zoomin,
         &key_map_zoomout, &key_map_toggle, &key_map_maxzoom, &key_map_follow, &key_map_grid,
         &key_map_mark, &key_map_clearmark},
    };
    return groups;
}

// The page's always-run flag and the speed button it replaced: ticking the
// box puts a button number of 20 or more into "joyb_speed", unticking puts
// back what was there before (kept while the program runs, -1 if nothing).
int always_run = 0;
int speed_before_always_run = -1;

// Any number from SU_ALWAYS_RUN (20) up would be read as always run; this is the one the page
// writes.
constexpr int ALWAYS_RUN_BUTTON = 29;

// The check box itself changes only always_run, and this carries the change over to joyb_speed.
// With the speed button at 2, ticking saves 2 and stores 29, and unticking brings 2 back.
void AlwaysRunChanged(Widget *, void *) {
    if (always_run) {
        // A value that already means always run is not saved, since unticking would then put it
        // back and leave always run on.
        if (joyb_speed < SU_ALWAYS_RUN) {
            speed_before_always_run = joyb_speed;
        }
        joyb_speed = ALWAYS_RUN_BUTTON;
    } else {
        joyb_speed = speed_before_always_run;
    }
}

// The same variable goes to the input and to the signal's data, so the handler knows which key has
// just been set and must be kept. The signal is raised only for captures that check conflicts;
// holding Shift at the start of a capture allows a duplicate.
void AddKeyRow(Table *table, const char *label, int *variable) {
    KeyCapture *input = SU_MakeKeyCapture(variable);
    GD_AppendAll(table, GD_MakeLabel(label), input);
    GD_Connect(input, "set", SU_ClearDuplicateKeys, variable);
}

// The first section of a table passes false, so that no blank row stands above it. Each header
// closes its row, and the next key row starts again in the first column.
void AddSectionHeader(Table *table, const char *name, bool space_before) {
    if (space_before) {
        GD_AppendAll(table, GD_MakeStrut(0, 1), GD_END_OF_ROW);
    }
    char text[64];
    M_FormatBounded(text, sizeof text, " - %s - ", name);
    GD_AppendAll(table, GD_MakeLabel(text), GD_END_OF_ROW);
}

bool Is(std::initializer_list<GameVariant> families) {
    for (GameVariant family : families) {
        if (current_family == family) {
            return true;
        }
    }
    return false;
}

// The table is built afresh at each opening, from the keys the current game family has. The second
// column is 9 wide, enough for a key input's 8.
void OpenExtraKeys(Widget *, void *) {
    Window *window = GD_OpenWindow("Extra keyboard controls");
    GD_SetHelpPage(window, SU_HelpAddress("setup-keyboard"));
    Table *table = GD_MakeTable(2);
    GD_FixColumnWidths(table, 21, 9);

    // This one flag also decides the blank row above "Weapons" and whether the table scrolls, so a
    // family that gains the first sections gets both.
    const bool extended = current_family != vorl;
    if (extended) {
        AddSectionHeader(table, "View", false);
        AddKeyRow(table, "Look up", &key_lookup);
        AddKeyRow(table, "Look down", &key_lookdown);
        // Orvene's files hold no look-centre key: a value edited here
        // would never be saved.
        if (current_family != orvene) {
            AddKeyRow(table, "Center view", &key_lookcenter);
        }
    }
    if (Is({sarvane, tamsk})) {
        AddSectionHeader(table, "Flying", true);
        AddKeyRow(table, "Fly up", &key_flyup);
        AddKeyRow(table, "Fly down", &key_flydown);
        AddKeyRow(table, "Fly center", &key_flycenter);
    }
    if (extended) {
        AddSectionHeader(table, "Inventory", true);
        AddKeyRow(table, "Inventory left", &key_invleft);
        AddKeyRow(table, "Inventory right", &key_invright);
        // Orvene has inventory keys of its own, while the other extended families share a single
        // key for using an artifact.
        if (current_family == orvene) {
            AddKeyRow(table, "Home", &key_invHome);
            AddKeyRow(table, "End", &key_invEnd);
            AddKeyRow(table, "Query", &key_invquery);
            AddKeyRow(table, "Drop", &key_invDrop);
            AddKeyRow(table, "Show weapons", &key_invPop);
            AddKeyRow(table, "Show mission", &key_mission);
            AddKeyRow(table, "Show keys", &key_invKey);
            AddKeyRow(table, "Use", &key_invUse);
            AddKeyRow(table, "Use health", &key_useHealth);
        } else {
            AddKeyRow(table, "Use artifact", &key_useartifact);
        }
    }
    if (current_family == tamsk) {
        AddSectionHeader(table, "Artifacts", true);
        AddKeyRow(table, "One of each", &key_arti_all);
        AddKeyRow(table, "Quartz Flask", &key_arti_health);
        AddKeyRow(table, "Flechette", &key_arti_poisonbag);
        AddKeyRow(table, "Disc of Repulsion", &key_arti_blastradius);
        AddKeyRow(table, "Chaos Device", &key_arti_teleport);
        AddKeyRow(table, "Banishment Device", &key_arti_teleportother);
        AddKeyRow(table, "Porkalator", &key_arti_egg);
        AddKeyRow(table, "Icon of the Defender", &key_arti_invulnerability);
    }
    // Without the sections above, this is the first header of the table and needs no blank row.
    AddSectionHeader(table, "Weapons", extended);
    // The order matters: entry i is shown as "Weapon i + 1", so key_weapon1 must come first.
    int *const weapons[8] = {&key_weapon1, &key_weapon2, &key_weapon3, &key_weapon4,
                             &key_weapon5, &key_weapon6, &key_weapon7, &key_weapon8};
    for (int i = 0; i < 8; ++i) {
        char label[16];
        M_FormatBounded(label, sizeof label, "Weapon %i", i + 1);
        AddKeyRow(table, label, weapons[i]);
    }
    AddKeyRow(table, "Previous weapon", &key_prevweapon);
    AddKeyRow(table, "Next weapon", &key_nextweapon);

    // The short table has 11 rows: a header, eight weapons, and the previous and next keys. That
    // is below the pane's height of 13, so it goes into the window directly; the extended tables
    // are longer and scroll.
    if (extended) {
        GD_Append(window, GD_MakeScrollPane(0, 13, table));
    } else {
        GD_Append(window, table);
    }
}

// Unlike the extra controls, these rows are the same for all families down to the multiplayer
// section. The list is long in every case, so it always goes into a scroll pane.
void OpenOtherKeys(Widget *, void *) {
    Window *window = GD_OpenWindow("Other keys");
    GD_SetHelpPage(window, SU_HelpAddress("setup-keyboard"));
    Table *table = GD_MakeTable(2);
    GD_FixColumnWidths(table, 25, 9);

    AddSectionHeader(table, "Menu navigation", false);
    AddKeyRow(table, "Activate menu", &key_menu_activate);
    AddKeyRow(table, "Move cursor up", &key_menu_up);
    AddKeyRow(table, "Move cursor down", &key_menu_down);
    AddKeyRow(table, "Move slider left", &key_menu_left);
    AddKeyRow(table, "Move slider right", &key_menu_right);
    AddKeyRow(table, "Go to previous menu", &key_menu_back);
    AddKeyRow(table, "Activate menu item", &key_menu_forward);
    AddKeyRow(table, "Confirm action", &key_menu_confirm);
    AddKeyRow(table, "Cancel action", &key_menu_abort);

    AddSectionHeader(table, "Shortcut keys", true);
    AddKeyRow(table, "Pause game", &key_pause);
    AddKeyRow(table, "Help screen", &key_menu_help);
    AddKeyRow(table, "Save game", &key_menu_save);
    AddKeyRow(table, "Load game", &key_menu_load);
    AddKeyRow(table, "Sound volume", &key_menu_volume);
    AddKeyRow(table, "Toggle detail", &key_menu_detail);
    AddKeyRow(table, "Quick save", &key_menu_qsave);
    AddKeyRow(table, "End game", &key_menu_endgame);
    AddKeyRow(table, "Toggle messages", &key_menu_messages);
    AddKeyRow(table, "Quick load", &key_menu_qload);
    AddKeyRow(table, "Quit game", &key_menu_quit);
    AddKeyRow(table, "Toggle gamma", &key_menu_gamma);
    AddKeyRow(table, "Multiplayer spy", &key_spy);
    AddKeyRow(table, "Increase screen size", &key_menu_incscreen);
    AddKeyRow(table, "Decrease screen size", &key_menu_decscreen);
    AddKeyRow(table, "Save a screenshot", &key_menu_screenshot);
    AddKeyRow(table, "Display last message", &key_message_refresh);
    AddKeyRow(table, "Finish recording demo", &key_demo_quit);

    AddSectionHeader(table, "Map", true);
    AddKeyRow(table, "Toggle map", &key_map_toggle);
    AddKeyRow(table, "Zoom in", &key_map_zoomin);
    AddKeyRow(table, "Zoom out", &key_map_zoomout);
    AddKeyRow(table, "Maximum zoom out", &key_map_maxzoom);
    AddKeyRow(table, "Follow mode", &key_map_follow);
    AddKeyRow(table, "Pan north", &key_map_north);
    AddKeyRow(table, "Pan south", &key_map_south);
    AddKeyRow(table, "Pan east", &key_map_east);
    AddKeyRow(table, "Pan west", &key_map_west);
    AddKeyRow(table, "Toggle grid", &key_map_grid);
    AddKeyRow(table, "Mark location", &key_map_mark);
    AddKeyRow(table, "Clear all marks", &key_map_clearmark);

    // Orvene's files hold no chat keys: values edited here would never be
    // saved.
    if (current_family != orvene) {
        AddSectionHeader(table, "Multiplayer", true);
        AddKeyRow(table, "Send message", &key_multi_msg);
        // Tamsk gets rows for players 1 to 8 and the other families for 1 to 4. Entry i belongs to
        // player i + 1, so the last row for tamsk edits key_multi_msgplayer[7].
        const int players = current_family == tamsk ? 8 : 4;
        for (int i = 0; i < players; ++i) {
            char label[16];
            // The longest label, "- to player 8", takes 13 characters and the terminator, which
            // fits the 16 bytes.
            M_FormatBounded(label, sizeof label, "- to player %i", i + 1);
            AddKeyRow(table, label, &key_multi_msgplayer[i]);
        }
    }

    GD_Append(window, GD_MakeScrollPane(0, 13, table));
}

// One row of the main window: a key row in columns 1-2 and, when given, a
// second in columns 4-5.
void AddKeyPair(Table *table, const char *left, int *left_variable, const char *right,
                int *right_variable) {
    // The window has five columns and is filled cell by cell, so each call must add exactly five
    // cells: two for a key row, one for the gap and two for the second row.
    AddKeyRow(table, left, left_variable);
    if (right == nullptr) {
        // Three empty cells stand for the gap and the missing second row. Without them the next
        // item would continue on this row and shift all that follow.
        GD_AppendAll(table, GD_EMPTY_CELL, GD_EMPTY_CELL, GD_EMPTY_CELL);
        return;
    }
    GD_Append(table, GD_EMPTY_CELL);
    AddKeyRow(table, right, right_variable);
}

} // namespace

void SU_AttachKeyboardSettings() {
    M_AttachIntVariable("vanilla_keyboard_mapping", &vanilla_keyboard_mapping);
}

// Runs as the "set" handler of a key input, with the variable just changed as its data. If key_use
// is set to 32 while key_jump holds 32, key_jump becomes 0, but a menu key with 32 keeps it. A
// variable in no group leaves all others as they are.
void SU_ClearDuplicateKeys(Widget *, void *data) {
    int *variable = static_cast<int *>(data);
    for (const std::vector<int *> &group : ConflictGroups()) {
        bool member = false;
        // Membership is decided by address, not by value, since two variables holding the same key
        // are exactly the case to be resolved.
        for (int *entry : group) {
            member = member || entry == variable;
        }
        if (!member) {
            continue;
        }
        for (int *entry : group) {
            if (entry != variable && *entry == *variable) {
                *entry = 0;
            }
        }
    }
}

void SU_OpenKeyboardPage(const char *executable) {
    // Taken from joyb_speed at each opening, because the speed button can also be changed by a
    // controller capture. It has to be set before the check box that shows it is made.
    always_run = joyb_speed >= SU_ALWAYS_RUN ? 1 : 0;

    Window *window = GD_OpenWindow("Keyboard configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-keyboard"));
    // The column count and widths come before any cell is added. Columns 2 and 5 hold the key
    // inputs, 8 wide each, and column 3 is the gap between the pairs.
    GD_ChangeColumnCount(window, 5);
    GD_FixColumnWidths(window, 15, 8, 2, 15, 8);

    GD_Append(window, GD_MakeSeparator("Movement"));
    AddKeyPair(window, "Move Forward", &key_up, "Strafe Left", &key_strafeleft);
    AddKeyPair(window, "Move Backward", &key_down, "Strafe Right", &key_straferight);
    AddKeyPair(window, "Turn Left", &key_left, "Speed On", &key_speed);
    AddKeyPair(window, "Turn Right", &key_right, "Strafe On", &key_strafe);
    if (Is({tamsk, orvene})) {
        AddKeyPair(window, "Jump", &key_jump, nullptr, nullptr);
    }

    GD_Append(window, GD_MakeSeparator("Action"));
    AddKeyPair(window, "Fire/Attack", &key_fire, "Use", &key_use);
    // Each button starts in a label column and spans the input column to its right, with the gap
    // cell between them, so this row also fills five columns.
    GD_AppendAll(window, GD_MakeCallbackButton("More controls...", OpenExtraKeys, nullptr),
                 GD_SPAN_RIGHT, GD_EMPTY_CELL,
                 GD_MakeCallbackButton("Other keys...", OpenOtherKeys, nullptr), GD_SPAN_RIGHT);

    GD_Append(window, GD_MakeSeparator("Misc."));
    CheckBox *run = GD_MakeCheckBox("Always run", &always_run);
    // Without this handler, ticking the box would change the page's own flag and never reach
    // joyb_speed.
    GD_Connect(run, "changed", AlwaysRunChanged, nullptr);
    GD_AppendAll(window, run, GD_END_OF_ROW);
    // The box is inverted: it shows ticked while the variable is 0, so native mapping on means
    // that keys are not stored by position.
    GD_AppendAll(window,
                 GD_MakeInvertedCheckBox("Use native keyboard mapping", &vanilla_keyboard_mapping),
                 GD_END_OF_ROW);

    GD_PutAction(window, 1, EX_NewTestAction(executable));
}
