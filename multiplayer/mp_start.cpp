/*
 * Builds the one window layout shared by hosting a network game and by the single-player level
 * warp, then turns the choices into the game's command line. The widgets are bound to fields of
 * mp_options, so starting a game reads only that record and never the widgets. A change of game or
 * class runs MP_UpdateSkillAndWarp, which corrects the kept level and then refreshes the warp
 * button and skill names through the file's handles. Those handles must be set before that first
 * refresh and are dropped when their window closes.
 */
#include "multiplayer/mp_start.h"

#include <cstdlib>

#include "common/d_game.h"
#include "common/su_help.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "multiplayer/mp_options.h"

namespace {

// The handles of the most recently built game window, and that window.
Window *game_window = nullptr;
Button *warp_button = nullptr;
Dropdown *skill_list = nullptr;

// The port box puts this back when a value outside the port range is
// committed.
int32_t last_good_port = MP_DEFAULT_PORT;

// Compares first because a newer window may have taken over the handles before an older one
// closes; the older window's closing must not clear them.
void GameWindowClosed(Widget *window, void *) {
    if (window != game_window) {
        return;
    }
    game_window = nullptr;
    warp_button = nullptr;
    skill_list = nullptr;
}

// By now the box has stored the new value in udp_port, so a bad one has to be replaced rather than
// refused. With 2342 as the last good port, committing 70000 shows the message and leaves 2342.
void PortChanged(Widget *, void *) {
    if (mp_options.udp_port >= 1 && mp_options.udp_port <= 65535) {
        last_good_port = mp_options.udp_port;
        return;
    }
    mp_options.udp_port = last_good_port;
    GD_ShowMessage(nullptr, "%s", "The UDP port must be a number\nfrom 1 to 65535.");
}

// The data pointer is only tested for null and never followed.
void StartPressed(Widget *, void *server) {
    MP_StartGame(server != nullptr);
}

// Label and widget on one row.
void AddRow(Window *window, const char *label, Widget *widget) {
    GD_Append(window, GD_MakeLabel(label));
    GD_Append(window, widget);
}

// A widget over both columns.
void AddWide(Window *window, Widget *widget) {
    GD_Append(window, widget);
    GD_Append(window, GD_SPAN_RIGHT);
}

// Orvene's list edits alt_deathmatch and leaves game_type alone. Sarvane and Tamsk get only the
// first two names, so index 2, which MP_AddGameArgs writes as "-altdeath", cannot be picked from
// their list.
Dropdown *MakeGameTypeList() {
    switch (current_family) {
    case sarvane:
    case tamsk:
        return GD_MakeDropdown(&mp_options.game_type, game_type_names, 2);
    case orvene:
        return GD_MakeDropdown(&mp_options.alt_deathmatch, orvene_game_type_names, 2);
    default:
        return GD_MakeDropdown(&mp_options.game_type, game_type_names, 3);
    }
}

} // namespace

void MP_OpenStartWindow(Widget *, void *) {
    MP_BuildGameWindow("Start multiplayer game", true);
}

void MP_OpenWarpWindow(Widget *, void *) {
    MP_BuildGameWindow("Level Warp", false);
}

Window *MP_BuildGameWindow(const char *title, bool server) {
    Window *window = GD_OpenWindow(title);
    GD_ChangeColumnCount(window, 2);
    GD_FixColumnWidths(window, 12, 6);
    GD_SetHelpPage(window, SU_HelpAddress(server ? "setup-multi-start" : "setup-level-warp"));
    GD_PutAction(window, 1, MP_NewAddWadsAction());
    WindowAction *start = GD_MakeAction(KEY_F10, "Start");
    // Any non-null pointer stands for the server flag.
    GD_Connect(start, "pressed", StartPressed, server ? window : nullptr);
    GD_PutAction(window, 2, start);

    Widget *selector = MP_NewGameSelector();
    AddRow(window, "Game", selector);
    if (current_family == tamsk) {
        Dropdown *classes = GD_MakeDropdown(&mp_options.player_class, player_class_names, 3);
        // The skill names of Tamsk depend on the class, so a new class has to refresh the skill
        // list.
        GD_Connect(classes, "changed", MP_UpdateSkillAndWarp, nullptr);
        AddRow(window, "Character class ", classes);
    }
    // These names only fill the list until MP_UpdateSkillAndWarp, called at the end, puts in those
    // of the selected game.
    Dropdown *skills = GD_MakeDropdown(&mp_options.skill_index, vorl_skill_names, 5);
    AddRow(window, "Skill", skills);
    Button *warp = GD_MakeCallbackButton("?", MP_OpenLevelSelector, nullptr);
    AddRow(window, "Level warp", warp);
    if (server) {
        AddRow(window, "Game type", MakeGameTypeList());
        AddRow(
            window, "Time limit",
            GD_MakeRow(GD_MakeIntBox(&mp_options.time_limit_minutes, 2), GD_MakeLabel("minutes")));
    }
    GD_Append(window, GD_MakeSeparator("Monster options"));
    AddWide(window, GD_MakeInvertedCheckBox("Monsters enabled", &mp_options.no_monsters));
    AddWide(window, GD_MakeCheckBox("Fast monsters", &mp_options.fast_monsters));
    AddWide(window, GD_MakeCheckBox("Respawning monsters", &mp_options.respawn_monsters));
    if (server) {
        GD_Append(window, GD_MakeSeparator("Advanced"));
        TextBox *port = GD_MakeIntBox(&mp_options.udp_port, 5);
        // Taken afresh for each server window, so that a refused value falls back to the port this
        // window opened with or to a later accepted one.
        last_good_port = mp_options.udp_port;
        GD_Connect(port, "changed", PortChanged, nullptr);
        AddRow(window, "UDP port", port);
        AddWide(window,
                GD_MakeInvertedCheckBox("Register with master server", &mp_options.private_server));
    }
    AddWide(window, GD_MakeCallbackButton("Add extra parameters...", MP_OpenExtraParams, nullptr));

    // Set before the refresh below, which reaches the new button and list only through these
    // handles.
    game_window = window;
    skill_list = skills;
    warp_button = warp;
    GD_Connect(window, "closed", GameWindowClosed, nullptr);
    // A label never raises "changed"; the selector's own handler, connected
    // first, has set the data file by then.
    GD_Connect(selector, "changed", MP_UpdateSkillAndWarp, nullptr);
    MP_UpdateSkillAndWarp(nullptr, nullptr);
    MP_UpdateWarpLabel();
    return window;
}

Button *MP_WarpButton() {
    return warp_button;
}

Dropdown *MP_SkillList() {
    return skill_list;
}

// Works without an open window too: the level in mp_options is still corrected, and only the
// widget updates are skipped. Going from E2M5 to a game without episodes changes the form from 0
// to 1, so episode and map both return to 1 and the button reads MAP01.
void MP_UpdateSkillAndWarp(Widget *, void *) {
    const DataFileInfo *entry = MP_SelectedEntry();
    const int form = D_LevelsHaveEpisodes(entry->variant) ? 0 : 1;
    if (form != mp_options.warp_form) {
        mp_options.warp_episode = 1;
        mp_options.warp_map = 1;
    }
    mp_options.warp_form = form;
    // A level kept from a game of the same form may not exist in this one:
    // the game would refuse it.
    const int episode = form == 0 ? mp_options.warp_episode : 1;
    // Games without episodes are looked up under episode 1, whatever warp_episode holds.
    if (!D_LevelExists(entry->variant, entry->mode, episode, mp_options.warp_map)) {
        mp_options.warp_episode = 1;
        mp_options.warp_map = 1;
    }
    MP_UpdateWarpLabel();
    if (skill_list != nullptr) {
        // Only the names are swapped. The chosen index stays valid because each set has five
        // names.
        skill_list->values = MP_SkillNames(entry, current_family, mp_options.player_class);
    }
}

// Form 0 with episode 2 and map 5 gives "E2M5"; form 1 with map 7 gives "MAP07", padded to two
// digits.
void MP_FormatWarp(char *buffer, int size) {
    if (mp_options.warp_form == 0) {
        GD_FormatText(buffer, static_cast<size_t>(size), "E%iM%i", mp_options.warp_episode,
                      mp_options.warp_map);
    } else {
        GD_FormatText(buffer, static_cast<size_t>(size), "MAP%02i", mp_options.warp_map);
    }
}

void MP_UpdateWarpLabel() {
    if (warp_button == nullptr) {
        return;
    }
    // Ten bytes leave room for two digits in each number: "E10M10" needs seven with its NUL.
    char label[10];
    MP_FormatWarp(label, sizeof label);
    GD_RelabelButton(warp_button, label);
}

void MP_AddGameArgs(LaunchRequest *launch, bool server) {
    MP_AddExtraParams(launch);
    if (mp_options.data_file != nullptr) {
        EX_AddArg(launch, "-iwad %s", mp_options.data_file);
    }
    // The list counts from 0 and the game from 1, so the default index 2 is sent as "-skill 3".
    // The class below is sent as it is, from 0.
    EX_AddArg(launch, "-skill %i", mp_options.skill_index + 1);
    if (current_family == tamsk) {
        EX_AddArg(launch, "-class %i", mp_options.player_class);
    }
    if (mp_options.no_monsters) {
        EX_AddArg(launch, "-nomonsters");
    }
    if (mp_options.fast_monsters) {
        EX_AddArg(launch, "-fast");
    }
    if (mp_options.respawn_monsters) {
        EX_AddArg(launch, "-respawn");
    }
    // The form decides how many numbers follow "-warp", so it must match the selected game;
    // MP_UpdateSkillAndWarp keeps it so.
    if (mp_options.warp_form == 0) {
        EX_AddArg(launch, "-warp %i %i", mp_options.warp_episode, mp_options.warp_map);
    } else {
        EX_AddArg(launch, "-warp %i", mp_options.warp_map);
    }
    if (server) {
        EX_AddArg(launch, "-server");
        EX_AddArg(launch, "-port %i", mp_options.udp_port);
        // At most one of the two options is written, and game_type 1 takes precedence over
        // alt_deathmatch. Co-operative play has no option of its own.
        if (mp_options.game_type == 1) {
            EX_AddArg(launch, "-deathmatch");
        } else if (mp_options.game_type == 2 || mp_options.alt_deathmatch) {
            EX_AddArg(launch, "-altdeath");
        }
        if (mp_options.time_limit_minutes > 0) {
            EX_AddArg(launch, "-timer %i", mp_options.time_limit_minutes);
        }
        if (mp_options.private_server) {
            EX_AddArg(launch, "-privateserver");
        }
    }
    MP_AddWadFiles(launch);
}

void MP_StartGame(bool server) {
    LaunchRequest *launch = EX_TryNewLaunch();
    // Without a launch request there is nowhere to write arguments, so the user is told and the
    // window stays open.
    if (launch == nullptr) {
        EX_ShowResponseFileRefused("Cannot start");
        return;
    }
    MP_AddGameArgs(launch, server);
    // A server has been given the port of the window's box, which the user
    // may have changed: the tool's own "-port" must not contradict it.
    EX_AddOwnArgs(launch, server ? "-port" : nullptr);
    // Checks the game and saves while the screen is still up, so that a
    // failure can be shown here; on success it does not return.
    EX_StartGame(launch, MP_Executable());
}
