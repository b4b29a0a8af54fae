// The setup tool's top level.
#pragma once

// Chooses the game, sets it up, starts the text screen and runs the main
// loop until no window is left.
void SU_Main();
// Applies the video driver setting, starts the toolkit (ending the process
// with status -1 if it cannot start), sets the window icon and the title.
void SU_InitGui();
// Shows "Quillane <family> Setup ver 2.3.0" as the desktop and window title.
void SU_UpdateTitle();
