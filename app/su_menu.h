// The main menu, quitting and launching the game.
#pragma once

struct Widget;
struct Window;

void SU_OpenMainMenu();
void SU_OpenQuitDialog(Widget *widget, void *data);
// "pressed" of the quit dialog's buttons: saves when `save` is not null,
// then stops the toolkit and ends the process.
void SU_QuitPressed(Widget *button, void *save);
// Saves, stops the toolkit, runs the game with the setup tool's own
// arguments and ends the process when it ends.
void SU_LaunchPressed(Widget *button, void *data);
// Watches the main menu's keys for the sequence that switches many
// settings to an alternative layout at once.
int SU_MenuKeyListener(Window *window, int key, void *data);
// The label of the launch button for the current family.
const char *SU_LaunchLabel();
