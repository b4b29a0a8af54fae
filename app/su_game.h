// The chosen game: its profile and the binding of its settings.
#pragma once

#include "common/d_mode.h"

struct Widget;

struct GameProfile {
    const char *title;
    GameVariant variant;
    int data_mask; // bit n set for each variant n of the family
    const char *match_name;
    const char *main_config_name;
    const char *extra_config_name;
    const char *program_base;
};

extern const GameProfile game_profiles[4];

// Settings of the game itself, owned here because no page edits them.
extern int screenblocks;  // also "screensize"
extern int show_messages; // also "messageson"
extern int detaillevel, comport;
extern char *back_flat, *nickname, *savedir;

// Chooses the game: from "-game", from the program's own name, or by asking
// in the "Select game" window among the games whose data files are
// installed; then calls `continuation`, at once or when a game is picked.
void SU_ChooseGame(void (*continuation)());
// "pressed" of a game's button in the "Select game" window: makes that
// profile row the current game and goes on with the continuation.
void SU_ProfileButtonPressed(Widget *button, void *row);
// Makes the row the current game.
void SU_ApplyProfile(const GameProfile *profile);
// The set-up of the chosen game: the desktop title, its variables bound and
// given their defaults, both configuration files read from the working
// directory, and the main menu.
void SU_StartGameSetup();
// Binds every variable of the current game and sets its family defaults.
void SU_AttachAll();

// The name of the game executable ("quillane-vorl", plus the platform's
// executable suffix).
const char *SU_ExecutableName();
const char *SU_FamilyTitle();
// The installed data files of the current game, ended by a null pointer.
const DataFileInfo **SU_InstalledDataFiles();
