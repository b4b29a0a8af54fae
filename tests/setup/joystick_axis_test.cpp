// The joystick axis widget: its text, and the calibration of analogue
// axes, two-button axes and hats on simulated controllers.
#include "setup/joystick_axis.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_joystick.h"

namespace {

using fakejoy::Click;
using fakejoy::MakeController;
using fakejoy::Screen;
using fakejoy::state;

using AxisCalibration = fakejoy::Fixture;

// Screen text is searched for these fragments, so each must fit on one drawn line. Together they
// tell the stages apart: the centre prompt is the first stage, "up" the second, and "down" follows
// when a button was taken for up.
const char up_prompt[] = "Push the D-pad or joystick up,";
const char down_prompt[] = "Push the D-pad or joystick down,";
const char centre_prompt[] = "Center the D-pad or joystick,";

bool Shows(const char *text) {
    return Screen().find(text) != std::string::npos;
}

// The two fallbacks differ on purpose: "(none)" is an open window without a title, as the message
// boxes are, and "(no window)" means that nothing is open.
std::string Title() {
    Window *top = GD_TopWindow();
    return top != nullptr ? top->title_text.value_or("(none)") : "(no window)";
}

// A window holding one axis widget, focused, on a chosen controller.
struct AxisWindow {
    // No calibration in these tests ends on axis 7, so finding 7 afterwards proves that nothing
    // was stored.
    int axis = 7;
    int invert = 0;
    AxisField *field;
    // The field works through the addresses of `axis` and `invert`, so the object must stay where
    // it is while its window is in use. Tests read the result straight from these two members.
    explicit AxisWindow(int orientation = SU_AXIS_VERTICAL) {
        Window *window = GD_OpenWindow("Axes");
        field = SU_MakeAxisField(&axis, &invert, orientation);
        GD_Append(window, field);
        Screen();
    }
};

TEST(AxisText, EachEncodingIsShownAsItsKind) {
    // In the encoding 0x10000 marks a pair of buttons and 0x20000 a hat. For buttons the low byte
    // is the first and the next byte the second: 0x10507 gives 7 and 5. For a hat the low byte is
    // its number and the next byte its direction, 1 for horizontal and 2 for vertical, so 0x20203
    // is hat 3, vertical.
    const struct {
        int value;
        const char *text;
    } cases[] = {
        {0x10507, "BUTTONS #7+#5"},
        {0x20100, "HAT #0 (horizontal)"},
        {0x20200, "HAT #0 (vertical)"},
        {0x20203, "HAT #3 (vertical)"},
        {3, "AXIS #3"},
        {0, "AXIS #0"},
        {-1, "(none)"},
        {0x1ffff, "BUTTONS #255+#255"},
    };
    for (const auto &c : cases) {
        // The longest text here, "HAT #0 (horizontal)", takes 19 characters and a terminator,
        // which fits in 21.
        char text[21];
        SU_FormatAxis(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << std::hex << c.value;
    }
}

TEST_F(AxisCalibration, AnAnalogueAxisIsTakenWithItsSign) {
    // The prompt asks for up or left, which normally reads negative. A positive reading therefore
    // means a reversed axis and sets `invert`: -30000 gives 0 and 30000 gives 1. The value -8193
    // is the first one beyond the limit of 8192, and the last two rows are the ends of the Sint16
    // range.
    const struct {
        int orientation;
        int position;
        int axis;
        int invert;
        const char *prompt;
    } cases[] = {
        {SU_AXIS_HORIZONTAL, -30000, 2, 0, "Push the D-pad or joystick to the"},
        {SU_AXIS_HORIZONTAL, 30000, 2, 1, "Push the D-pad or joystick to the"},
        {SU_AXIS_VERTICAL, -8193, 2, 0, up_prompt},
        {SU_AXIS_VERTICAL, 32767, 2, 1, up_prompt},
        {SU_AXIS_VERTICAL, -32768, 2, 0, up_prompt},
    };
    for (const auto &c : cases) {
        // The fixture runs SetUp and TearDown once around the whole test. Calling them by hand in
        // each round gives every case fresh controllers and default settings, and applies the
        // checks on starts, stops and open controllers to each case.
        SetUp();
        state.controllers = {MakeController("pad", 4, 4, 0)};
        joystick_index = 0;
        AxisWindow w(c.orientation);
        fakejoy::TypeKey(SDLK_RETURN, '\r');
        EXPECT_TRUE(Shows(centre_prompt));
        Click(0, 3); // the centre: button 3 becomes the calibration button
        const std::string prompt = Screen();
        EXPECT_NE(prompt.find(c.prompt), std::string::npos) << prompt;
        state.controllers[0].axes[2] = static_cast<Sint16>(c.position);
        // Axis 0 is moved half as far in the same direction. For -30000 it reads -15000, which is
        // beyond the limit too, so axis 2 is taken for being the furthest out and not for being
        // found first.
        state.controllers[0].axes[0] = static_cast<Sint16>(c.position / 2);
        Click(0, 1); // another button confirms nothing
        EXPECT_EQ(w.axis, 7);
        Click(0, 3);
        EXPECT_EQ(w.axis, c.axis) << c.position;
        EXPECT_EQ(w.invert, c.invert) << c.position;
        EXPECT_EQ(Title(), "Axes");
        TearDown();
    }
}

TEST_F(AxisCalibration, AxesOffCentreAtTheStartAreReportedAndPassedOver) {
    state.controllers = {MakeController("pad", 4, 2, 0)};
    // Axis 3 at -7000 is reported although it lies within the 8192 that a push must exceed, so the
    // limit for being off centre is the tighter one.
    state.controllers[0].axes = {0, 0, 10000, -7000};
    joystick_index = 0;
    AxisWindow w;
    // Capturing has to begin before the calibration is started, because the lines are printed
    // during that call.
    testing::internal::CaptureStdout();
    SU_CalibrateAxis(w.field, 0, nullptr); // stage 1 at once: the axes are read now
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ignoring uncentered joystick axis #2: 10000\n"
              "Ignoring uncentered joystick axis #3: -7000\n");
    EXPECT_TRUE(Shows(up_prompt));
    // Axes 2 and 3 now stand at the ends of their range, further out than axis 1 at -9000. Axis 1
    // still wins, which shows that an axis found off centre stays excluded for the rest of the
    // calibration.
    state.controllers[0].axes = {0, -9000, 32767, -32768};
    Click(0, 0);
    EXPECT_EQ(w.axis, 1);
    EXPECT_EQ(w.invert, 0);
}

TEST_F(AxisCalibration, ADpadOfButtonsTakesTwoSteps) {
    state.controllers = {MakeController("pad", 2, 12, 0)};
    joystick_index = 0;
    AxisWindow w(SU_AXIS_VERTICAL);
    // Starting from 1 makes the later check for 0 meaningful: taking a button has to clear the
    // flag.
    w.invert = 1;
    // The lambda captures nothing, so it can count only in a variable with static storage. The
    // assignment below resets it, as the initialiser runs just once even when the test is repeated
    // in one process.
    static int done = 0;
    done = 0;
    SU_CalibrateAxis(w.field, 0, [] { ++done; });
    state.controllers[0].buttons[7] = 1; // up held
    state.controllers[0].buttons[9] = 1;
    // Button 0 confirms and is itself down while the buttons are read. It is lower than 7, yet 7
    // is taken, so the calibration button is left out of the search.
    Click(0, 0);
    EXPECT_EQ(w.axis, 0x10007) << "the lowest button held";
    EXPECT_EQ(w.invert, 0);
    EXPECT_TRUE(Shows(down_prompt));
    EXPECT_EQ(done, 0);
    // Still only up held: that is no second button.
    state.controllers[0].buttons[9] = 0;
    Click(0, 0);
    EXPECT_TRUE(Shows(down_prompt));
    state.controllers[0].buttons[7] = 0;
    state.controllers[0].buttons[5] = 1; // down
    Click(0, 0);
    // The second button goes into the next byte: 0x10000 + 5 * 256 + 7 is 0x10507. Only now is the
    // axis complete, so the callback has run once and the prompt is gone.
    EXPECT_EQ(w.axis, 0x10507);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Title(), "Axes");
    EXPECT_NE(Screen().find("BUTTONS #7+#5"), std::string::npos) << Screen();
}

TEST_F(AxisCalibration, EachHatDirectionIsTaken) {
    // Up and left give 0, down and right give 1. The widget is a vertical one throughout, yet left
    // and right yield 0x20100: the hat's own direction decides the encoding, not the widget's
    // orientation. In the last two rows the first hat is skipped and the second is taken, which
    // puts 1 in the low byte.
    const struct {
        Uint8 first_hat;
        Uint8 second_hat;
        int axis;
        int invert;
    } cases[] = {
        {SDL_HAT_UP, SDL_HAT_CENTERED, 0x20200, 0},
        {SDL_HAT_DOWN, SDL_HAT_CENTERED, 0x20200, 1},
        {SDL_HAT_LEFT, SDL_HAT_CENTERED, 0x20100, 0},
        {SDL_HAT_RIGHT, SDL_HAT_CENTERED, 0x20100, 1},
        // Centred and diagonal hats are passed over.
        {SDL_HAT_CENTERED, SDL_HAT_DOWN, 0x20201, 1},
        {SDL_HAT_LEFTUP, SDL_HAT_RIGHT, 0x20101, 1},
    };
    for (const auto &c : cases) {
        SetUp();
        state.controllers = {MakeController("pad", 2, 4, 2)};
        state.controllers[0].hats = {c.first_hat, c.second_hat};
        joystick_index = 0;
        AxisWindow w;
        // Passing a button number instead of -1 skips the centre prompt and makes that button,
        // here 2, the one that confirms.
        SU_CalibrateAxis(w.field, 2, nullptr);
        Click(0, 2);
        EXPECT_EQ(w.axis, c.axis) << std::hex << c.axis;
        EXPECT_EQ(w.invert, c.invert) << std::hex << c.axis;
        EXPECT_EQ(Title(), "Axes");
        TearDown();
    }
}

TEST_F(AxisCalibration, NothingHeldLeavesThePromptWaiting) {
    state.controllers = {MakeController("pad", 3, 4, 1)};
    joystick_index = 0;
    AxisWindow w;
    SU_CalibrateAxis(w.field, 1, nullptr);
    state.controllers[0].axes = {0, 8192, -8192}; // not beyond the limit
    // Right and down together is a diagonal, which names no single direction, so the hat offers
    // nothing either and the prompt stays.
    state.controllers[0].hats = {SDL_HAT_RIGHTDOWN};
    Click(0, 1);
    EXPECT_TRUE(Shows(up_prompt));
    EXPECT_EQ(w.axis, 7);
    state.controllers[0].axes[1] = 8193;
    Click(0, 1);
    EXPECT_EQ(w.axis, 1);
    EXPECT_EQ(w.invert, 1);
}

// Escape at each stage: the axis keeps what it held before.
TEST_F(AxisCalibration, AbortAtEveryStageKeepsTheAxis) {
    // Stage 0 aborts at the centre prompt, stage 1 at the first push and stage 2 between the two
    // buttons of a D-pad.
    for (int stage = 0; stage <= 2; ++stage) {
        SetUp();
        state.controllers = {MakeController("pad", 2, 6, 0)};
        joystick_index = 0;
        AxisWindow w;
        w.axis = 3;
        w.invert = 1;
        SU_CalibrateAxis(w.field, -1, nullptr);
        if (stage >= 1) {
            Click(0, 4);
        }
        if (stage >= 2) {
            // Taking button 2 already writes half a result, 0x10002, through the field and clears
            // the invert flag. Escape must therefore put back 3 and 1 and not merely stop writing.
            state.controllers[0].buttons[2] = 1;
            Click(0, 4);
            ASSERT_TRUE(Shows(down_prompt));
        }
        fakejoy::TypeKey(SDLK_ESCAPE, 27);
        EXPECT_EQ(Title(), "Axes") << stage;
        EXPECT_EQ(w.axis, 3) << stage;
        EXPECT_EQ(w.invert, 1) << stage;
        EXPECT_EQ(state.starts, state.stops) << stage;
        EXPECT_EQ(state.controllers[0].open_count, 0) << stage;
        EXPECT_EQ(state.event_state, SDL_IGNORE) << stage;
        TearDown();
    }
}

TEST_F(AxisCalibration, WithoutAControllerItAsksForOne) {
    // The first three rows are no controller chosen, an index past the only one, and index 0 with
    // none connected.
    const struct {
        int controllers;
        int index;
        bool start_fails;
        const char *shown;
    } cases[] = {
        {1, -1, false, "Please configure a controller first!"},
        {1, 1, false, "Please configure a controller first!"},
        {0, 0, false, "Please configure a controller first!"},
        {1, 0, true, nullptr}, // the subsystem does not start: nothing happens
    };
    for (const auto &c : cases) {
        SetUp();
        for (int i = 0; i < c.controllers; ++i) {
            state.controllers.push_back(MakeController("pad", 2, 2, 0));
        }
        state.start_fails = c.start_fails;
        joystick_index = c.index;
        AxisWindow w;
        fakejoy::TypeKey(SDLK_RETURN, '\r');
        if (c.shown != nullptr) {
            EXPECT_TRUE(Shows(c.shown)) << Screen();
            EXPECT_EQ(Title(), "(none)");
        } else {
            EXPECT_EQ(Title(), "Axes");
        }
        // In the last row the start failed and was not counted, so a stop made for it would show
        // up here as 0 against 1.
        EXPECT_EQ(state.starts, state.stops);
        EXPECT_EQ(w.axis, 7);
        TearDown();
    }
}

TEST_F(AxisCalibration, DeleteAndBackspaceClearTheAxis) {
    for (SDLKey key : {SDLK_DELETE, SDLK_BACKSPACE}) {
        int axis = 2, invert = 1;
        AxisField *field = SU_MakeAxisField(&axis, &invert, SU_AXIS_HORIZONTAL);
        // The result is 0 for the clearing keys and for 'x' alike, so it does not tell whether the
        // key did anything; the axis does. The invert flag is left as it was.
        EXPECT_EQ(GD_OfferKey(field, key == SDLK_DELETE ? KEY_DEL : KEY_BKSP), 0);
        EXPECT_EQ(axis, -1);
        EXPECT_EQ(invert, 1);
        EXPECT_EQ(GD_OfferKey(field, 'x'), 0);
        // The field was never put into a window, so the test has to dispose of it itself.
        GD_Dispose(field);
    }
}

// Switching joystick events on empties SDL's queue: a key typed before the
// calibration window opened still reaches it.
TEST_F(AxisCalibration, KeysWaitingWhenItOpensAreKept) {
    state.controllers = {MakeController("pad", 2, 2, 0)};
    joystick_index = 0;
    AxisWindow w;
    // PushKey leaves the Escape waiting in the queue, where TypeKey would have had it handled at
    // once. The fake's event switch calls SDL's own, so the queue really is emptied when the
    // calibration opens.
    fakejoy::PushKey(SDLK_ESCAPE, 27);
    SU_CalibrateAxis(w.field, -1, nullptr);
    EXPECT_EQ(Title(), "Gamepad/Joystick calibration");
    GD_RouteInput();
    EXPECT_EQ(Title(), "Axes") << "the Escape typed before aborted the calibration";
}

} // namespace
