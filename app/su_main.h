// The setup tool's top level.
#pragma once

// Chooses the game, sets it up and runs the interface.
void SU_Main();
