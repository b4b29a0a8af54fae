// The joystick operations of the setup pages, gathered in one table: SDL's
// own by default. Tests put a table of simulated controllers in its place.
#pragma once

#include <SDL.h>

struct JoystickOps {
    int (*start)(); // starts the joystick subsystem; 0 on success
    void (*stop)();
    int (*count)();
    SDL_Joystick *(*open)(int index); // null when it cannot be opened
    void (*close)(SDL_Joystick *joystick);
    const char *(*name)(int index); // may be null
    int (*num_axes)(SDL_Joystick *joystick);
    int (*num_buttons)(SDL_Joystick *joystick);
    int (*num_hats)(SDL_Joystick *joystick);
    Sint16 (*axis)(SDL_Joystick *joystick, int axis);
    Uint8 (*button)(SDL_Joystick *joystick, int button);
    Uint8 (*hat)(SDL_Joystick *joystick, int hat);
    // SDL_ENABLE, SDL_IGNORE or SDL_QUERY; gives the state.
    int (*event_state)(int state);
    void (*update)(); // reads the devices' latest positions
    // Takes the next button press of an open controller reported while
    // joystick events are on: 1 with the controller's index and the
    // button, 0 when none is waiting. Other controller events before it
    // are dropped.
    int (*next_press)(int *which, int *button);
};

extern const JoystickOps sdl_joystick_ops;

// The table in use.
const JoystickOps &P_Joysticks();
// Installs another table; null puts SDL's back.
void P_SetJoystickOps(const JoystickOps *ops);

// Starts the joystick subsystem for one user: 1 when it runs. Every start
// that gave 1 is matched by one P_StopJoysticks; the subsystem stops when
// its last user stops.
int P_StartJoysticks();
void P_StopJoysticks();
// How many users hold the subsystem now.
int P_JoystickUsers();

// Switches joystick events on or off. Switching empties SDL's whole event
// queue, so the events waiting in it are taken first and put back after,
// in their order; switching off drops the joystick events among them.
void P_SetJoystickEvents(int on);
