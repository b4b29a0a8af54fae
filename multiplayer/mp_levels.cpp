// The level selector "Select level": a button for every level of the
// selected game, in columns.
#include <cstdint>
#include <cstring>

#include "glyphdeck/glyphdeck.h"
#include "multiplayer/mp_options.h"
#include "multiplayer/mp_start.h"

namespace {

// A level packed into a button's user data.
void *PackLevel(int episode, int map) {
    // Episode 3, map 7 becomes 307 and map 32 of episode 1 becomes 132. LevelPressed splits it
    // again by 100, so a map number must stay below 100.
    return reinterpret_cast<void *>(static_cast<intptr_t>(episode * 100 + map));
}

// Stores the level first, since the label is updated from the options, and closes the window last.
// The window is found by climbing the parents from the button, because the user data has room for
// the level only.
void LevelPressed(Widget *button, void *level) {
    const auto packed = static_cast<int>(reinterpret_cast<intptr_t>(level));
    mp_options.warp_episode = packed / 100;
    mp_options.warp_map = packed % 100;
    MP_UpdateWarpLabel();
    Widget *window = button;
    while (window->parent != nullptr) {
        window = window->parent;
    }
    GD_DismissWindow(static_cast<Window *>(window));
}

} // namespace

void MP_OpenLevelSelector(Widget *, void *) {
    const DataFileInfo *entry = MP_SelectedEntry();
    const GameVariant variant = entry->variant;
    const GameMode mode = entry->mode;
    Window *window = GD_OpenWindow("Select level");
    Button *current = nullptr;
    // Form 1 names levels MAPxx and puts them all in episode 1; the other form names them ExMy,
    // with one column an episode and one row a map.
    if (mp_options.warp_form == 1) {
        GD_ChangeColumnCount(window, 6);
        // Filled row by row, so that each column holds ten maps from the top.
        for (int i = 0; i < 60; ++i) {
            // For i = 7 this is 1 * 10 + 1 + 1 = 12, so MAP12 stands in the second row of the
            // second column; the last cell, i = 59, gives 60.
            const int map = (i % 6) * 10 + i / 6 + 1;
            if (!D_LevelExists(variant, mode, 1, map)) {
                // Cells fill strictly in order, so a level the game lacks still takes one, or the
                // later buttons would slide into wrong columns.
                GD_Append(window, GD_EMPTY_CELL);
                continue;
            }
            char label[10];
            GD_FormatText(label, sizeof label, " MAP%02i ", map);
            Button *button = GD_MakeCallbackButton(label, LevelPressed, PackLevel(1, map));
            GD_Append(window, button);
            if (map == mp_options.warp_map) {
                current = button;
            }
        }
    } else {
        const int episodes = D_CountEpisodes(variant, mode);
        const bool bimm_quest = std::strcmp(entry->name, "bimm.wad") == 0;
        GD_ChangeColumnCount(window, episodes);
        for (int map = 1; map <= 9; ++map) {
            for (int episode = 1; episode <= episodes; ++episode) {
                // For this file only maps 1 to 5 of episode 1 get a button; the others add no cell
                // at all, unlike a missing level below.
                if (bimm_quest && (episode > 1 || map > 5)) {
                    continue;
                }
                if (!D_LevelExists(variant, mode, episode, map)) {
                    GD_Append(window, GD_EMPTY_CELL);
                    continue;
                }
                char label[10];
                GD_FormatText(label, sizeof label, " E%iM%i ", episode, map);
                Button *button =
                    GD_MakeCallbackButton(label, LevelPressed, PackLevel(episode, map));
                GD_Append(window, button);
                if (episode == mp_options.warp_episode && map == mp_options.warp_map) {
                    current = button;
                }
            }
        }
    }
    // Stays null when the stored level has no button here, for instance after a change of game;
    // the window then keeps its own choice of focus.
    if (current != nullptr) {
        GD_FocusWidget(window, current);
    }
}
