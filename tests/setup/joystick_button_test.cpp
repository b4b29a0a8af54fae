// The joystick button input: its text, and capturing a button with the
// renumbering of the virtual buttons, conflicts and Shift.
#include "setup/joystick_button.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fake_joystick.h"

namespace {

using fakejoy::MakeController;
using fakejoy::Screen;
using fakejoy::state;

using ButtonInput = fakejoy::Fixture;

// Reads the actions in the order of `su_virtual_buttons`. The position matters: after a capture,
// the action at position i that holds a virtual button holds number i.
std::array<int, 11> Actions() {
    std::array<int, 11> values{};
    for (int i = 0; i < 11; ++i) {
        values[i] = *su_virtual_buttons[i];
    }
    return values;
}

// Entry i is the physical button behind virtual button i, so an action's real button is found by
// going through both arrays.
std::array<int, 11> Mapping() {
    std::array<int, 11> values{};
    for (int i = 0; i < 11; ++i) {
        values[i] = joystick_physical_buttons[i];
    }
    return values;
}

// A window with the capture of `variable`, focused; a controller with 32
// buttons is connected and chosen.
ButtonCapture *OpenCapture(int *variable) {
    // Thirty-two buttons leave room for pressing physical button 29, which one of the capture
    // cases needs; the fake throws on a button number out of range.
    state.controllers = {MakeController("pad", 2, 32, 0)};
    joystick_index = 0;
    Window *window = GD_OpenWindow("Buttons");
    ButtonCapture *capture = SU_MakeButtonCapture(variable);
    GD_Append(window, capture);
    Screen();
    return capture;
}

// Return on the focused input opens the prompt, and the press then ends it. A failed ASSERT leaves
// this helper alone, so the calling test goes on to its own checks.
void Capture(int physical) {
    fakejoy::TypeKey(SDLK_RETURN, '\r');
    ASSERT_NE(Screen().find("Press the new button on the controller..."), std::string::npos)
        << Screen();
    fakejoy::Click(0, physical);
}

TEST_F(ButtonInput, ShowsThePhysicalButtonCountedFromOne) {
    // Virtual button 3 now stands for physical 12 and is shown as #13, counted from one. A value
    // above 10 has no virtual slot and counts as physical itself, so 14 is shown as #15.
    joystick_physical_buttons[3] = 12;
    const struct {
        int value;
        const char *text;
    } cases[] = {{-1, "(none)"},    {-5, "(none)"},     {0, "BUTTON #1"},
                 {3, "BUTTON #13"}, {10, "BUTTON #11"}, {14, "BUTTON #15"}};
    for (const auto &c : cases) {
        int variable = c.value;
        Window *window = GD_OpenWindow("Buttons");
        GD_Append(window, GD_MakeLabel("Fire"));
        GD_Append(window, SU_MakeButtonCapture(&variable));
        const std::string screen = Screen();
        // The text is padded to ten characters, the length of "BUTTON #13", so "(none)" must be
        // followed by four spaces. This catches remains of a longer text as well as a wrong one.
        EXPECT_NE(screen.find(std::string(c.text) + std::string(10 - strlen(c.text), ' ')),
                  std::string::npos)
            << c.value << "\n"
            << screen;
        GD_DismissWindow(window);
    }
}

TEST_F(ButtonInput, CapturingRenumbersEveryActionToItsOwnPosition) {
    // In the first case Use holds virtual 3, Strafe 1 and Speed 2. Each moves to its own position
    // and takes its physical button along: slot 1 gets 3, slot 2 gets 1 and slot 3 gets 2, while
    // Fire's slot 0 gets the new 5. In the last case slots 5 and 7 are given up and return to
    // their own numbers. A losing action is set to -1 but its slot is kept, as slot 1 with 3 in
    // the second case.
    struct Case {
        const char *what;
        std::array<int, 11> actions_before;
        std::array<int, 11> mapping_before;
        int *captured;
        int physical;
        std::array<int, 11> actions_after;
        std::array<int, 11> mapping_after;
    };
    // Order: fire, use, strafe, speed, strafeleft, straferight, prevweapon,
    // nextweapon, jump, menu_activate, toggle_automap.
    const Case cases[] = {
        {"the defaults, button 5 for Fire",
         {0, 3, 1, 2, -1, -1, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         &joyb_fire,
         5,
         {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1},
         {5, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10}},
        {"Fire on 2, Use on 3, button 3 for Fire: Use loses it",
         {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         &joyb_fire,
         3,
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {3, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a physical 14 becomes virtual",
         {0, 3, 14, 2, -1, -1, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         &joyb_toggle_automap,
         9,
         {0, 1, 2, 3, -1, -1, -1, -1, -1, -1, 10},
         {0, 3, 14, 2, 4, 5, 6, 7, 8, 9, 9}},
        {"always run is neither renumbered nor cleared",
         {0, 3, 1, 29, -1, -1, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         &joyb_jump,
         29,
         {0, 1, 2, 29, -1, -1, -1, -1, 8, -1, -1},
         {0, 3, 1, 3, 4, 5, 6, 7, 29, 9, 10}},
        {"the same action again keeps its slot",
         {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, 7},
         {0, 1, 2, 3, 4, 9, 6, 12, 8, 9, 10},
         &joyb_toggle_automap,
         12,
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10},
         {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}},
    };
    for (const Case &c : cases) {
        // SetUp writes the default actions and mapping, so the case's own values have to be stored
        // after it.
        SetUp();
        for (int i = 0; i < 11; ++i) {
            *su_virtual_buttons[i] = c.actions_before[i];
            joystick_physical_buttons[i] = c.mapping_before[i];
        }
        OpenCapture(c.captured);
        Capture(c.physical);
        EXPECT_EQ(Actions(), c.actions_after) << c.what;
        EXPECT_EQ(Mapping(), c.mapping_after) << c.what;
        EXPECT_EQ(GD_TopWindow()->title_text.value_or(""), "Buttons") << c.what;
        TearDown();
    }
}

TEST_F(ButtonInput, WithShiftHeldNoOtherActionLosesItsButton) {
    OpenCapture(&joyb_use);
    SDL_Event shift{};
    shift.type = SDL_KEYDOWN;
    shift.key.keysym.sym = SDLK_LSHIFT;
    // Shift is sent as a key event because the toolkit follows the modifiers through the events it
    // handles. The assertion below makes sure that it was noticed before the capture begins.
    SDL_PushEvent(&shift);
    GD_RouteInput();
    ASSERT_EQ(GD_ModifierHeld(GD_SHIFT_KEYS), 1);
    Capture(2); // Speed's button
    // The toolkit is started once for the whole suite, so a Shift left down would still count as
    // held in later tests and change how they treat conflicts.
    shift.type = SDL_KEYUP;
    SDL_PushEvent(&shift);
    GD_RouteInput();
    // fire 0, use 1, strafe 2, speed 3 after renumbering; Use and Speed share 2.
    EXPECT_EQ(Actions(), (std::array<int, 11>{0, 1, 2, 3, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(joystick_physical_buttons[1], 2);
    EXPECT_EQ(joystick_physical_buttons[3], 2);
}

TEST_F(ButtonInput, DeleteAndBackspaceClearTheAction) {
    for (int key : {KEY_DEL, KEY_BKSP}) {
        // A local variable will do here although it is none of the eleven actions: clearing writes
        // -1 straight into it and needs no virtual button.
        int variable = 4;
        ButtonCapture *capture = SU_MakeButtonCapture(&variable);
        EXPECT_EQ(GD_OfferKey(capture, key), 0);
        EXPECT_EQ(variable, -1);
        GD_Dispose(capture);
    }
}

TEST_F(ButtonInput, ClosingThePromptCapturesNothing) {
    OpenCapture(&joyb_fire);
    fakejoy::TypeKey(SDLK_RETURN, '\r');
    // Escape closes the prompt before any press. The actions must still be the defaults, which
    // shows that the renumbering belongs to a finished capture and is not done on opening.
    fakejoy::TypeKey(SDLK_ESCAPE, 27);
    EXPECT_EQ(GD_TopWindow()->title_text.value_or(""), "Buttons");
    EXPECT_EQ(state.starts, state.stops);
    EXPECT_EQ(state.controllers[0].open_count, 0);
    EXPECT_EQ(state.event_state, SDL_IGNORE);
    EXPECT_EQ(Actions(), (std::array<int, 11>{0, 3, 1, 2, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(ButtonInput, WithoutAControllerItAsksForOne) {
    for (int index : {-1, 1}) {
        SetUp();
        OpenCapture(&joyb_fire);
        // The index is set after OpenCapture, which chooses controller 0. With one controller
        // connected, -1 means none chosen and 1 lies past the end.
        joystick_index = index;
        fakejoy::TypeKey(SDLK_RETURN, '\r');
        EXPECT_NE(Screen().find("Please configure a controller first!"), std::string::npos)
            << Screen();
        EXPECT_EQ(state.starts, state.stops) << index;
        TearDown();
    }
}

// Only the eleven actions have virtual buttons; a capture of anything else
// is a fault of the program, which ends it.
TEST_F(ButtonInput, AVariableOutsideTheActionsEndsTheProgram) {
    // The statement runs in a process of its own, so the exit does not take the test program with
    // it. The message is matched against what that process writes to stderr.
    EXPECT_EXIT(
        {
            int stray = 0;
            OpenCapture(&stray);
            Capture(4);
        },
        ::testing::ExitedWithCode(255), "Couldn't find virtual button");
}

} // namespace
