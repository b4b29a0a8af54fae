// Controllers read by polling, for where SDL queues no controller events:
// SDL 1.2 queues them only while its video runs, which it does not when the
// toolkit draws in a terminal. The joystick subsystem then runs on its own,
// and a button press is a button that reads down at one poll after reading
// up at the poll before (or when its controller was opened).
#pragma once

#include "platform/p_joystick.h"

// Installs the polled table over `base` (none: SDL's): every operation is
// base's, the controllers opened through it are remembered for the polls,
// the event switch only says whether presses are reported, and the next
// press is P_PolledJoystickPress.
void P_UsePolledJoysticks(const JoystickOps *base);

// Reads the open controllers once (base's update) and takes the next press
// found: 1 with the controller's index and the button, 0 when none is new.
// While controller events are off, presses are read and dropped.
int P_PolledJoystickPress(int *which, int *button);
