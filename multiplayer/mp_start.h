// Starting a game from the setup tool: the "Start multiplayer game" window
// (as the server of a network game), its single-player twin "Level Warp",
// and the level selector "Select level".
#pragma once

struct Button;
struct Dropdown;
struct LaunchRequest;
struct Widget;
struct Window;

// "pressed" handlers of the main menu's entry and of its F2 action.
void MP_OpenStartWindow(Widget *widget, void *data);
void MP_OpenWarpWindow(Widget *widget, void *data);
// The shared builder: server mode adds the game type, time limit, port and
// master server rows, and F10 starts a server.
Window *MP_BuildGameWindow(const char *title, bool server);

// The level-warp button and the skill list of the most recently built game
// window; none once that window has closed.
Button *MP_WarpButton();
Dropdown *MP_SkillList();

// Recomputes the warp form from the selected game (back to its first level
// when the kept one does not exist there), the warp button's label and the
// skill list's names. "changed" of the game selector and the class list.
void MP_UpdateSkillAndWarp(Widget *widget, void *data);
// Sets the warp button's label from the warp form, episode and map.
void MP_UpdateWarpLabel();
// The warp as the button shows it: "E%iM%i" or "MAP%02i".
void MP_FormatWarp(char *buffer, int size);

// "pressed" of the warp button: the "Select level" window for the selected
// game.
void MP_OpenLevelSelector(Widget *widget, void *data);

// Writes the game's arguments in their order: the extra parameters, the
// data file, skill, class, monster options and warp, the server's own
// options when `server` is set, and the extra WAD files.
void MP_AddGameArgs(LaunchRequest *launch, bool server);
// F10 of the game windows: writes the arguments and the tool's own into a
// new response file and starts the game. Returns only when the game could
// not be started (the reason has been shown), leaving the window open.
void MP_StartGame(bool server);
