/*
 * Routes joystick calls through a replaceable table of functions, SDL's own by default, and counts
 * the users of the subsystem so that the first start and the last stop reach the table. Installing
 * another table leaves the count as it is, so a stop goes to whichever table is current at that
 * moment.
 */
#include "platform/p_joystick.h"

#include <vector>

namespace {

int SdlStart() {
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlStop() {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// SDL queues controller events with the others; the toolkit's SDL back end
// leaves them there while they are on.
int SdlNextPress(int *which, int *button) {
    SDL_Event event;
    // The mask takes joystick events alone off the queue, so key and mouse events stay there for
    // their own readers.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0) {
        if (event.type == SDL_JOYBUTTONDOWN) {
            *which = event.jbutton.which;
            *button = event.jbutton.button;
            return 1;
        }
    }
    return 0;
}

const JoystickOps *current_ops = &sdl_joystick_ops;
int users = 0;

bool IsJoystickEvent(Uint8 type) {
    return type == SDL_JOYAXISMOTION || type == SDL_JOYBALLMOTION || type == SDL_JOYHATMOTION ||
           type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP;
}

} // namespace

const JoystickOps sdl_joystick_ops = {
    SdlStart,
    SdlStop,
    SDL_NumJoysticks,
    SDL_JoystickOpen,
    SDL_JoystickClose,
    SDL_JoystickName,
    SDL_JoystickNumAxes,
    SDL_JoystickNumButtons,
    SDL_JoystickNumHats,
    SDL_JoystickGetAxis,
    SDL_JoystickGetButton,
    SDL_JoystickGetHat,
    SDL_JoystickEventState,
    SDL_JoystickUpdate,
    SdlNextPress,
};

const JoystickOps &P_Joysticks() {
    return *current_ops;
}

void P_SetJoystickOps(const JoystickOps *ops) {
    current_ops = ops != nullptr ? ops : &sdl_joystick_ops;
}

int P_StartJoysticks() {
    // A failed start leaves the count at 0, so the next caller tries again.
    if (users == 0 && current_ops->start() != 0) {
        return 0;
    }
    ++users;
    return 1;
}

void P_StopJoysticks() {
    // The test for a positive count keeps an unmatched stop from making it negative, which would
    // upset the next start.
    if (users > 0 && --users == 0) {
        current_ops->stop();
    }
}

int P_JoystickUsers() {
    return users;
}

void P_SetJoystickEvents(int on) {
    std::vector<SDL_Event> waiting;
    SDL_Event event;
    while (SDL_PollEvent(&event) > 0) {
        if (on || !IsJoystickEvent(event.type)) {
            waiting.push_back(event);
        }
    }
    current_ops->event_state(on ? SDL_ENABLE : SDL_IGNORE);
    for (SDL_Event &e : waiting) {
        SDL_PushEvent(&e);
    }
}
