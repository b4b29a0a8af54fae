// The joystick layer on SDL itself: the subsystem stops with its last
// user, and switching joystick events keeps the other waiting events.
#include "platform/p_joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the joystick layer against a real SDL with a small video surface, so that events pass
// through SDL's own queue. The fixture starts SDL afresh for each test and shuts it down
// afterwards. The queue tests push synthetic events, switch joystick events on or off, then drain
// the queue and compare what is left and in which order. The last test follows the user count
// against SDL's own record of running subsystems.
class JoystickLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 64, 8, SDL_SWSURFACE), nullptr) << SDL_GetError();
        P_SetJoystickOps(nullptr);
    }
    void TearDown() override { SDL_Quit(); }
};

void Push(Uint8 type, int detail) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN) {
        e.key.keysym.sym = static_cast<SDLKey>(detail);
    } else if (type == SDL_MOUSEBUTTONDOWN) {
        e.button.button = static_cast<Uint8>(detail);
    } else {
        e.jbutton.button = static_cast<Uint8>(detail);
    }
    // A failed assertion here returns from Push only; the calling test runs on, marked as failed.
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Type and detail of every waiting event, taking them.
std::vector<std::pair<int, int>> Drain() {
    std::vector<std::pair<int, int>> events;
    SDL_Event e;
    // Events of other types, such as those SDL queues for its window, are taken and dropped, so
    // they cannot upset a comparison.
    while (SDL_PollEvent(&e) > 0) {
        if (e.type == SDL_KEYDOWN) {
            events.emplace_back(e.type, e.key.keysym.sym);
        } else if (e.type == SDL_MOUSEBUTTONDOWN) {
            events.emplace_back(e.type, e.button.button);
        } else if (e.type == SDL_JOYBUTTONDOWN) {
            events.emplace_back(e.type, e.jbutton.button);
        }
    }
    return events;
}

TEST_F(JoystickLayer, SdlsOwnSwitchEmptiesTheQueue) {
    Push(SDL_KEYDOWN, SDLK_a);
    SDL_JoystickEventState(SDL_ENABLE);
    EXPECT_TRUE(Drain().empty()) << "the layer's reason to keep the events";
}

TEST_F(JoystickLayer, SwitchingKeepsTheWaitingEventsInOrder) {
    const std::vector<std::pair<int, int>> keys_and_clicks = {
        {SDL_KEYDOWN, SDLK_a}, {SDL_MOUSEBUTTONDOWN, 1}, {SDL_KEYDOWN, SDLK_ESCAPE}};
    struct Case {
        int on;
        bool joystick_kept;
    };
    // The off case comes second, so it switches from the enabled state the first pass left; Drain
    // has emptied the queue in between.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        Push(SDL_KEYDOWN, SDLK_a);
        Push(SDL_JOYBUTTONDOWN, 4);
        Push(SDL_MOUSEBUTTONDOWN, 1);
        Push(SDL_KEYDOWN, SDLK_ESCAPE);
        P_SetJoystickEvents(c.on);
        // SDL_QUERY only reads the state, so the waiting events survive for Drain below.
        EXPECT_EQ(SDL_JoystickEventState(SDL_QUERY), c.on ? SDL_ENABLE : SDL_IGNORE);
        std::vector<std::pair<int, int>> expected = keys_and_clicks;
        if (c.joystick_kept) {
            // The joystick press was pushed second, so it belongs at index 1, between SDLK_a and
            // the click.
            expected.insert(expected.begin() + 1, {SDL_JOYBUTTONDOWN, 4});
        }
        EXPECT_EQ(Drain(), expected) << "switched " << c.on;
    }
}

TEST_F(JoystickLayer, TheSubsystemStopsWithItsLastUser) {
    ASSERT_EQ(P_JoystickUsers(), 0);
    ASSERT_EQ(P_StartJoysticks(), 1) << SDL_GetError();
    ASSERT_EQ(P_StartJoysticks(), 1);
    EXPECT_EQ(P_JoystickUsers(), 2);
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    P_StopJoysticks();
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u) << "one user is left";
    P_StopJoysticks();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    // The count goes 2, 1, 0 and stays at 0 rather than reaching -1.
    P_StopJoysticks(); // one stop too many changes nothing
    EXPECT_EQ(P_JoystickUsers(), 0);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

} // namespace
