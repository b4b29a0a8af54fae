// Simulated controllers behind the joystick operations table, and a
// started toolkit with Tamsk's settings bound (its pages show every
// joystick button). Presses enter SDL's real event queue, as SDL's own
// would, and only while joystick events are on and the controller is open.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/su_game.h"
#include "common/m_argv.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_joystick.h"
#include "setup/joystick.h"

namespace fakejoy {

struct Controller {
    std::optional<std::string> name; // none: SDL reports a null name
    std::vector<Sint16> axes;
    std::vector<Uint8> buttons;
    std::vector<Uint8> hats;
    bool can_open = true;
    int open_count = 0;
    bool fresh = false; // just opened: the positions read 0 until an update
};

struct State {
    std::vector<Controller> controllers;
    bool start_fails = false;
    int starts = 0;
    int stops = 0;
    bool running = false;
    int event_state = SDL_IGNORE;
    int updates = 0;
};

inline State state;

inline Controller *FromHandle(SDL_Joystick *handle) {
    const auto index = reinterpret_cast<uintptr_t>(handle) - 1;
    return index < state.controllers.size() ? &state.controllers[index] : nullptr;
}

inline int Start() {
    if (state.start_fails) {
        return -1;
    }
    ++state.starts;
    state.running = true;
    return 0;
}
inline void Stop() {
    ++state.stops;
    state.running = false;
}
inline int Count() {
    return state.running ? static_cast<int>(state.controllers.size()) : 0;
}
inline SDL_Joystick *Open(int index) {
    if (!state.running || index < 0 || index >= Count() || !state.controllers[index].can_open) {
        return nullptr;
    }
    ++state.controllers[index].open_count;
    state.controllers[index].fresh = true;
    return reinterpret_cast<SDL_Joystick *>(static_cast<uintptr_t>(index) + 1);
}
inline void Close(SDL_Joystick *handle) {
    if (Controller *c = FromHandle(handle)) {
        --c->open_count;
    }
}
inline const char *Name(int index) {
    if (index < 0 || index >= Count() || !state.controllers[index].name) {
        return nullptr;
    }
    return state.controllers[index].name->c_str();
}
inline int NumAxes(SDL_Joystick *h) {
    return static_cast<int>(FromHandle(h)->axes.size());
}
inline int NumButtons(SDL_Joystick *h) {
    return static_cast<int>(FromHandle(h)->buttons.size());
}
inline int NumHats(SDL_Joystick *h) {
    return static_cast<int>(FromHandle(h)->hats.size());
}
inline Sint16 Axis(SDL_Joystick *h, int axis) {
    Controller *c = FromHandle(h);
    return c->fresh ? 0 : c->axes.at(static_cast<size_t>(axis));
}
inline Uint8 Button(SDL_Joystick *h, int button) {
    return FromHandle(h)->buttons.at(static_cast<size_t>(button));
}
inline Uint8 Hat(SDL_Joystick *h, int hat) {
    return FromHandle(h)->hats.at(static_cast<size_t>(hat));
}
// SDL's own switch, which also empties the event queue.
inline int EventState(int value) {
    if (value != SDL_QUERY) {
        state.event_state = value;
    }
    SDL_JoystickEventState(value);
    return state.event_state;
}
inline void Update() {
    ++state.updates;
    for (Controller &c : state.controllers) {
        c.fresh = false;
    }
}

// Presses reach SDL's queue as SDL's own would, so SDL's own reader takes
// them.
inline int NextPress(int *which, int *button) {
    return sdl_joystick_ops.next_press(which, button);
}

inline const JoystickOps ops = {
    Start,   Stop, Count,  Open, Close,      Name,   NumAxes,   NumButtons,
    NumHats, Axis, Button, Hat,  EventState, Update, NextPress,
};

// Presses (and holds) button `button` of controller `index`; its event
// reaches the queue when SDL would send one.
inline void Press(int index, int button) {
    Controller &c = state.controllers.at(static_cast<size_t>(index));
    c.buttons.at(static_cast<size_t>(button)) = 1;
    if (state.event_state != SDL_ENABLE || c.open_count <= 0) {
        return;
    }
    SDL_Event e{};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = static_cast<Uint8>(index);
    e.jbutton.button = static_cast<Uint8>(button);
    e.jbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

inline void Release(int index, int button) {
    state.controllers.at(static_cast<size_t>(index)).buttons.at(static_cast<size_t>(button)) = 0;
}

// A press of the calibration button, handled by the toolkit.
inline void Click(int index, int button) {
    Press(index, button);
    GD_RouteInput();
    Release(index, button);
}

inline Controller MakeController(const char *name, int axes, int buttons, int hats) {
    Controller c;
    if (name != nullptr) {
        c.name = name;
    }
    c.axes.assign(static_cast<size_t>(axes), 0);
    c.buttons.assign(static_cast<size_t>(buttons), 0);
    c.hats.assign(static_cast<size_t>(hats), SDL_HAT_CENTERED);
    return c;
}

inline void PushKey(SDLKey sym, Uint16 unicode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

inline void TypeKey(SDLKey sym, Uint16 unicode) {
    PushKey(sym, unicode);
    GD_RouteInput();
}

// The screen as text after drawing every window.
inline std::string Screen() {
    GD_PaintDesktop();
    return GD_ScreenText();
}

inline void CloseAllWindows() {
    while (Window *top = GD_TopWindow()) {
        GD_DismissWindow(top);
    }
}

inline void ResetSettings() {
    use_joystick = 0;
    joystick_index = -1;
    joystick_x_axis = 0;
    joystick_y_axis = 1;
    joystick_strafe_axis = -1;
    joystick_x_invert = 0;
    joystick_y_invert = 0;
    joystick_strafe_invert = 0;
    for (int i = 0; i < 11; ++i) {
        joystick_physical_buttons[i] = i;
    }
    joyb_fire = 0;
    joyb_strafe = 1;
    joyb_use = 3;
    joyb_speed = 2;
    joyb_jump = -1;
    joyb_strafeleft = -1;
    joyb_straferight = -1;
    joyb_menu_activate = -1;
    joyb_toggle_automap = -1;
    joyb_prevweapon = -1;
    joyb_nextweapon = -1;
}

// Every test starts from the defaults with no controller and no window,
// and ends with every start, open and switch undone.
class Fixture : public ::testing::Test {
  public:
    static void SetUpTestSuite() {
        static bool bound = false;
        if (bound) {
            return;
        }
        bound = true;
        static char program[] = "quillane-setup";
        static char *args[] = {program, nullptr};
        arg_count = 1;
        arg_list = args;
        SU_ApplyProfile(&game_profiles[2]); // Tamsk binds every joystick button
        SU_AttachAll();
        ASSERT_EQ(GD_Start(), 1);
    }

  protected:
    void SetUp() override {
        state = State{};
        ResetSettings();
        P_SetJoystickOps(&ops);
        SDL_JoystickEventState(SDL_IGNORE);
    }
    void TearDown() override {
        CloseAllWindows();
        EXPECT_EQ(state.starts, state.stops) << "every start of the subsystem is stopped";
        EXPECT_EQ(P_JoystickUsers(), 0);
        EXPECT_EQ(state.event_state, SDL_IGNORE) << "joystick events are off again";
        for (const Controller &c : state.controllers) {
            EXPECT_EQ(c.open_count, 0) << "every controller opened is closed";
        }
        P_SetJoystickOps(nullptr);
    }
};

} // namespace fakejoy
