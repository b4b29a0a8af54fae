/*
 * Turns button states read from a base joystick table into queued presses, and offers the result
 * as a table of its own. Opening a controller records its buttons; each poll compares fresh
 * readings with that record, queues the buttons that went down and hands out at most one press.
 * The controller list, the queue and the event switch are shared between these steps, and
 * installing a base resets all three.
 */
#include "platform/p_joystick_polled.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace {

struct OpenController {
    int index;
    SDL_Joystick *handle;
    std::vector<Uint8> buttons; // as read at the last poll
};

const JoystickOps *base = &sdl_joystick_ops;
std::vector<OpenController> open_controllers;
std::deque<std::pair<int, int>> presses; // found, not yet taken
int events_on = SDL_IGNORE;

std::vector<Uint8> ButtonsNow(SDL_Joystick *handle) {
    const int count = base->num_buttons(handle);
    // SDL reports an error as a negative count; it gives an empty list here instead of a huge
    // size.
    std::vector<Uint8> buttons(count > 0 ? static_cast<size_t>(count) : 0);
    for (size_t b = 0; b < buttons.size(); ++b) {
        buttons[b] = base->button(handle, static_cast<int>(b));
    }
    return buttons;
}

// Buttons held when the controller is opened are not pressed then.
SDL_Joystick *PolledOpen(int index) {
    SDL_Joystick *handle = base->open(index);
    if (handle != nullptr) {
        // Without this update the recorded states could be stale, and a held button would look
        // newly pressed at the next poll.
        base->update();
        open_controllers.push_back({index, handle, ButtonsNow(handle)});
    }
    return handle;
}

void PolledClose(SDL_Joystick *handle) {
    for (auto it = open_controllers.begin(); it != open_controllers.end(); ++it) {
        if (it->handle == handle) {
            // The entry goes before the handle is closed, so that no later poll reads a closed
            // joystick.
            open_controllers.erase(it);
            break;
        }
    }
    base->close(handle);
}

int PolledEventState(int state) {
    if (state != SDL_QUERY) {
        events_on = state;
        if (state == SDL_IGNORE) {
            // Presses found but not yet taken would otherwise be delivered after events are
            // switched on again.
            presses.clear();
        }
    }
    return events_on;
}

void PolledStop() {
    open_controllers.clear();
    presses.clear();
    base->stop();
}

// Forwarders to the base table, which may change after installation.
int BaseStart() {
    return base->start();
}
int BaseCount() {
    return base->count();
}
const char *BaseName(int index) {
    return base->name(index);
}
int BaseAxes(SDL_Joystick *handle) {
    return base->num_axes(handle);
}
int BaseButtons(SDL_Joystick *handle) {
    return base->num_buttons(handle);
}
int BaseHats(SDL_Joystick *handle) {
    return base->num_hats(handle);
}
Sint16 BaseAxis(SDL_Joystick *handle, int axis) {
    return base->axis(handle, axis);
}
Uint8 BaseButton(SDL_Joystick *handle, int button) {
    return base->button(handle, button);
}
Uint8 BaseHat(SDL_Joystick *handle, int hat) {
    return base->hat(handle, hat);
}
void BaseUpdate() {
    base->update();
}

const JoystickOps polled_ops = {
    BaseStart,  PolledStop, BaseCount,        PolledOpen, PolledClose,
    BaseName,   BaseAxes,   BaseButtons,      BaseHats,   BaseAxis,
    BaseButton, BaseHat,    PolledEventState, BaseUpdate, P_PolledJoystickPress,
};

} // namespace

void P_UsePolledJoysticks(const JoystickOps *ops) {
    base = ops != nullptr ? ops : &sdl_joystick_ops;
    open_controllers.clear();
    presses.clear();
    events_on = SDL_IGNORE;
    P_SetJoystickOps(&polled_ops);
}

int P_PolledJoystickPress(int *which, int *button) {
    base->update();
    for (OpenController &controller : open_controllers) {
        std::vector<Uint8> now = ButtonsNow(controller.handle);
        for (size_t b = 0; b < now.size(); ++b) {
            const bool was_down = b < controller.buttons.size() && controller.buttons[b] != 0;
            // A button read as up, down, down gives one press, at the second reading; it must read
            // up again before it can give another.
            if (now[b] != 0 && !was_down && events_on == SDL_ENABLE) {
                presses.emplace_back(controller.index, static_cast<int>(b));
            }
        }
        // Stored while events are off too, so a button already held when they are switched on
        // gives no press.
        controller.buttons = std::move(now);
    }
    if (presses.empty()) {
        return 0;
    }
    *which = presses.front().first;
    *button = presses.front().second;
    // If buttons 2 and 5 go down in one poll, this call gives 2 and the next call gives 5.
    presses.pop_front();
    return 1;
}
