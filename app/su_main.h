// The setup tool's top level.
#pragma once

// Chooses the game, sets it up, starts the text screen and runs the main
// loop until no window is left.
void SU_Main();
// Applies the video driver setting, starts the toolkit (ending the process
// with status -1 if it cannot start), sets the window icon and the title.
void SU_InitGui();
// When the toolkit runs in a terminal: the launch, a fatal error and the
// ending signals hand the terminal back to the user before the game, the
// message or the end (platform/p_terminal.h), and the launch takes it again
// after the game. Nothing in a window.
void SU_HandOverTerminalWhenLeaving();
// Shows "Quillane <family> Setup ver 2.3.0" as the desktop and window title.
void SU_UpdateTitle();
