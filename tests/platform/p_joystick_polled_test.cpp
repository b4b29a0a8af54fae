// Controllers read by polling: presses found from one poll to the next, none
// for a button held since the controller was opened, none while controller
// events are off; and SDL's joystick subsystem started without its video.
#include "platform/p_joystick_polled.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Two controllers whose buttons the test sets; a poll sees them only after
// an update, as SDL's would.
std::vector<std::vector<Uint8>> set_buttons;
std::vector<std::vector<Uint8>> read_buttons;
int updates = 0;

SDL_Joystick *Handle(int index) {
    return reinterpret_cast<SDL_Joystick *>(static_cast<uintptr_t>(index) + 1);
}
int IndexOf(SDL_Joystick *handle) {
    return static_cast<int>(reinterpret_cast<uintptr_t>(handle) - 1);
}
int Start() {
    return 0;
}
void Stop() {}
int Count() {
    return static_cast<int>(set_buttons.size());
}
SDL_Joystick *Open(int index) {
    return Handle(index);
}
void Close(SDL_Joystick *) {}
const char *Name(int) {
    return "pad";
}
int None(SDL_Joystick *) {
    return 0;
}
int Buttons(SDL_Joystick *handle) {
    return static_cast<int>(read_buttons[static_cast<size_t>(IndexOf(handle))].size());
}
Sint16 Axis(SDL_Joystick *, int) {
    return 0;
}
Uint8 Button(SDL_Joystick *handle, int button) {
    return read_buttons[static_cast<size_t>(IndexOf(handle))][static_cast<size_t>(button)];
}
Uint8 Hat(SDL_Joystick *, int) {
    return 0;
}
int EventState(int state) {
    return state;
}
void Update() {
    ++updates;
    read_buttons = set_buttons;
}
int NoPress(int *, int *) {
    return 0; // the polled table finds the presses itself
}
const JoystickOps fake = {Start, Stop, Count,  Open, Close,      Name,   None,   Buttons,
                          None,  Axis, Button, Hat,  EventState, Update, NoPress};

// What the pages get from the table in use.
std::vector<std::pair<int, int>> Presses() {
    std::vector<std::pair<int, int>> found;
    int which = -1, button = -1;
    while (P_Joysticks().next_press(&which, &button) == 1) {
        found.emplace_back(which, button);
    }
    return found;
}

using Found = std::vector<std::pair<int, int>>;

TEST(PolledJoysticks, APressIsAButtonThatWentDownSinceTheLastPoll) {
    set_buttons = {{0, 1, 0}, {0, 0}};
    read_buttons = set_buttons;
    P_UsePolledJoysticks(&fake);
    const JoystickOps &ops = P_Joysticks();
    ASSERT_EQ(P_StartJoysticks(), 1);
    SDL_Joystick *first = ops.open(0);
    SDL_Joystick *second = ops.open(1);
    P_SetJoystickEvents(1);

    // Button 1 of the first was held when it was opened: no press.
    EXPECT_EQ(Presses(), Found{});
    set_buttons[0][2] = 1;
    set_buttons[1][0] = 1;
    EXPECT_EQ(Presses(), (Found{{0, 2}, {1, 0}}));
    // Held is not pressed again; released and pressed again is.
    EXPECT_EQ(Presses(), Found{});
    set_buttons[1][0] = 0;
    EXPECT_EQ(Presses(), Found{});
    set_buttons[1][0] = 1;
    EXPECT_EQ(Presses(), (Found{{1, 0}}));

    // With events off presses are read and dropped.
    P_SetJoystickEvents(0);
    set_buttons[0][0] = 1;
    EXPECT_EQ(Presses(), Found{});
    P_SetJoystickEvents(1);
    EXPECT_EQ(Presses(), Found{});

    // A closed controller is polled no more.
    ops.close(second);
    set_buttons[1] = {0, 1};
    EXPECT_EQ(Presses(), Found{});
    EXPECT_GT(updates, 0);
    ops.close(first);
    P_StopJoysticks();
    P_SetJoystickOps(nullptr);
}

// Without SDL's video, as in a terminal: the subsystem starts and is polled.
TEST(PolledJoysticks, SdlsSubsystemRunsWithoutVideo) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    P_UsePolledJoysticks(nullptr);
    ASSERT_EQ(P_StartJoysticks(), 1) << SDL_GetError();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const JoystickOps &ops = P_Joysticks();
    std::vector<SDL_Joystick *> opened;
    for (int i = 0; i < ops.count(); ++i) {
        opened.push_back(ops.open(i));
    }
    int which = -1, button = -1;
    // Nothing is pressed on whatever this machine has.
    EXPECT_EQ(P_PolledJoystickPress(&which, &button), 0);
    for (SDL_Joystick *joystick : opened) {
        if (joystick != nullptr) {
            ops.close(joystick);
        }
    }
    P_StopJoysticks();
    P_SetJoystickOps(nullptr);
    SDL_Quit();
}

} // namespace
