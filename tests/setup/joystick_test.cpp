// The gamepad page: the known controllers and their settings, the
// detection through simulated controllers, the controller's label and the
// window's rows.
#include "setup/joystick.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/d_game.h"
#include "common/su_help.h"
#include "config/m_controls.h"
#include "fake_joystick.h"
#include "setup/joystick_button.h"

namespace {

using fakejoy::Click;
using fakejoy::MakeController;
using fakejoy::Screen;
using fakejoy::state;

using JoystickPage = fakejoy::Fixture;

void OpenPage() {
    SU_OpenJoystickPage("quillane-tamsk");
    Screen();
}

// Presses "Controller": the first widget of the page has the focus.
void StartDetection() {
    fakejoy::TypeKey(SDLK_RETURN, '\r');
}

// Builds the same value as a calibration with two buttons: Bits(7, 5) is 0x10000 + 7 + 1280, or
// 0x10507. The first argument is the button for left or up.
int Bits(int negative, int positive) {
    return 0x10000 + negative + 256 * positive;
}
// Both name hat 0; the byte above the hat's number holds 1 for horizontal and 2 for vertical.
constexpr int hat_h = 0x20100;
constexpr int hat_v = 0x20200;

// What a settings list leaves: the three axes and, per action, the
// physical button it ends on (actions not named have none).
struct Outcome {
    int x, y, strafe;
    std::map<std::string, int> buttons;
};

// The letters let several rows of the detection table share one list. Numbers are physical buttons
// counted from zero, and two actions may share one: list C has both "fire" and "menu_activate" on
// 9. List J equals the defaults that the fixture sets, so its rows are told from an unknown
// controller by the printed output and not by the settings.
const std::map<char, Outcome> outcomes = {
    {'A',
     {Bits(7, 5),
      Bits(4, 6),
      -1,
      {{"fire", 15},
       {"speed", 14},
       {"use", 13},
       {"jump", 12},
       {"strafeleft", 8},
       {"straferight", 9},
       {"prevweapon", 10},
       {"nextweapon", 11},
       {"menu_activate", 3}}}},
    {'B',
     {hat_h,
      hat_v,
      -1,
      {{"fire", 2},
       {"speed", 0},
       {"jump", 3},
       {"use", 1},
       {"strafeleft", 6},
       {"straferight", 7},
       {"prevweapon", 4},
       {"nextweapon", 5},
       {"menu_activate", 9}}}},
    {'C',
     {Bits(2, 3),
      Bits(1, 0),
      -1,
      {{"fire", 9},
       {"speed", 10},
       {"use", 5},
       {"prevweapon", 7},
       {"nextweapon", 6},
       {"menu_activate", 9}}}},
    {'D',
     {hat_h,
      hat_v,
      2,
      {{"fire", 2},
       {"speed", 0},
       {"jump", 3},
       {"use", 1},
       {"prevweapon", 4},
       {"nextweapon", 5},
       {"menu_activate", 9}}}},
    {'E',
     {hat_h,
      hat_v,
      -1,
      {{"fire", 2},
       {"speed", 0},
       {"jump", 3},
       {"use", 1},
       {"strafeleft", 4},
       {"straferight", 5},
       {"menu_activate", 7},
       {"prevweapon", 6}}}},
    {'F',
     {hat_h,
      hat_v,
      -1,
      {{"fire", 0},
       {"speed", 1},
       {"jump", 3},
       {"use", 2},
       {"strafeleft", 6},
       {"straferight", 7},
       {"prevweapon", 4},
       {"nextweapon", 5},
       {"menu_activate", 11}}}},
    {'G',
     {0,
      1,
      -1,
      {{"fire", 3},
       {"speed", 2},
       {"use", 1},
       {"jump", 0},
       {"strafeleft", 6},
       {"straferight", 7},
       {"prevweapon", 4},
       {"nextweapon", 5},
       {"menu_activate", 9}}}},
    {'H',
     {0,
      1,
      -1,
      {{"use", 0},
       {"speed", 1},
       {"jump", 2},
       {"fire", 3},
       {"strafeleft", 4},
       {"straferight", 5},
       {"prevweapon", 6},
       {"menu_activate", 7}}}},
    {'I',
     {hat_h,
      hat_v,
      -1,
      {{"fire", 0},
       {"speed", 1},
       {"use", 2},
       {"jump", 3},
       {"strafeleft", 6},
       {"straferight", 7},
       {"prevweapon", 4},
       {"nextweapon", 5},
       {"menu_activate", 12}}}},
    {'J', {0, 1, -1, {{"fire", 0}, {"strafe", 1}, {"use", 3}, {"speed", 2}}}},
    {'K',
     {hat_h,
      hat_v,
      -1,
      {{"fire", 4},
       {"speed", 1},
       {"jump", 2},
       {"use", 0},
       {"strafeleft", 8},
       {"straferight", 9},
       {"prevweapon", 6},
       {"nextweapon", 7},
       {"menu_activate", 11}}}},
    {'L',
     {0,
      1,
      -1,
      {{"fire", 4},
       {"speed", 1},
       {"jump", 3},
       {"use", 0},
       {"strafeleft", 6},
       {"straferight", 7},
       {"menu_activate", 11},
       {"toggle_automap", 10}}}},
};

// All eleven actions are named, including those a list leaves out, so that ExpectOutcome can check
// what became of them.
const std::map<std::string, int *> actions = {
    {"fire", &joyb_fire},
    {"use", &joyb_use},
    {"strafe", &joyb_strafe},
    {"speed", &joyb_speed},
    {"strafeleft", &joyb_strafeleft},
    {"straferight", &joyb_straferight},
    {"prevweapon", &joyb_prevweapon},
    {"nextweapon", &joyb_nextweapon},
    {"jump", &joyb_jump},
    {"menu_activate", &joyb_menu_activate},
    {"toggle_automap", &joyb_toggle_automap},
};

// Compares the global settings with the outcome filed under a letter. A letter without an entry
// makes at() throw, so a new list needs its outcome added first.
void ExpectOutcome(char list, const std::string &where) {
    const Outcome &o = outcomes.at(list);
    EXPECT_EQ(joystick_x_axis, o.x) << where;
    EXPECT_EQ(joystick_y_axis, o.y) << where;
    EXPECT_EQ(joystick_strafe_axis, o.strafe) << where;
    EXPECT_EQ(joystick_x_invert + joystick_y_invert + joystick_strafe_invert, 0) << where;
    // The loop goes over all actions and not over the ones the list names. An action missing from
    // the list must hold -1, which catches a button left from the settings before.
    for (const auto &[action, variable] : actions) {
        const auto it = o.buttons.find(action);
        if (it == o.buttons.end()) {
            EXPECT_EQ(*variable, -1) << where << " " << action;
            continue;
        }
        EXPECT_GE(*variable, 0) << where << " " << action;
        EXPECT_LE(*variable, 10) << where << " " << action << " holds a virtual button";
        // The stored number depends on the order of the list, so the comparison is made on the
        // physical button it leads to. The two range checks before it make sure that a physical
        // number was not stored directly.
        EXPECT_EQ(SU_PhysicalButton(*variable), it->second) << where << " " << action;
    }
}

struct Detection {
    const char *name;
    // The counts must match as well as the name: "Logitech Dual Action" is list F with 4, 12 and
    // 1, and unknown with 3 axes, 11 buttons or no hat.
    int axes, buttons, hats;
    char list; // 0: no row matches
};

// Every row by its name and counts, the "*" rule, spaces that belong to
// the name, and each count one off.
const Detection detections[] = {
    {"PLAYSTATION(R)3 Controller", 4, 19, 0, 'A'},
    {"AIRFLO             ", 4, 13, 1, 'B'},
    {"Wiimote (00:11:22)", 6, 26, 0, 'C'},
    {"Wiimote (", 6, 26, 0, 'C'},
    {"Controller (XBOX 360 For Windows)", 5, 10, 1, 'D'},
    {"Controller (XBOX One For Windows)", 5, 10, 1, 'D'},
    {"Microsoft X-Box 360 pad", 6, 11, 1, 'E'},
    {"Microsoft X-Box One pad", 6, 11, 1, 'E'},
    {"Logitech Dual Action", 4, 12, 1, 'F'},
    {"USB Vibration Joystick", 4, 12, 1, 'G'},
    {"USB,2-axis 8-button gamepad  ", 2, 8, 0, 'H'},
    {"Wireless Controller", 6, 14, 1, 'I'},
    {"WiseGroup.,Ltd Gameport to USB Controller", 4, 8, 1, 'J'},
    {"Gameport to USB Controller", 2, 8, 1, 'J'},
    {"8Bitdo NES30 Pro", 4, 16, 1, 'K'},
    {"8Bitdo SFC30 GamePad Joystick", 4, 16, 1, 'L'},
    {"8Bitdo SFC30 GamePad", 6, 16, 1, 'L'},
    {"8Bitdo SNES30 GamePad (BT)", 4, 16, 1, 'L'},
    {"SFC30 Joystick", 4, 12, 1, 'L'},
    {"8Bitdo SFC30 GamePad Joystick", 5, 16, 1, 0},
    {"AIRFLO", 4, 13, 1, 0},
    {"USB,2-axis 8-button gamepad", 2, 8, 0, 0},
    {"Logitech Dual Action ", 4, 12, 1, 0},
    {"logitech dual action", 4, 12, 1, 0},
    {"SFC30", 4, 12, 1, 0},
    {"Logitech Dual Action", 3, 12, 1, 0},
    {"Logitech Dual Action", 4, 11, 1, 0},
    {"Logitech Dual Action", 4, 12, 0, 0},
    {"PLAYSTATION(R)3 Controller", 4, 19, 1, 0},
    {"Wiimote", 6, 26, 0, 0},
};

TEST_F(JoystickPage, DetectionRecognisesTheKnownControllersByNameAndCounts) {
    for (const Detection &d : detections) {
        SetUp();
        const std::string where = std::string("'") + d.name + "' " + std::to_string(d.axes) + "/" +
                                  std::to_string(d.buttons) + "/" + std::to_string(d.hats);
        state.controllers = {MakeController(d.name, d.axes, d.buttons, d.hats)};
        OpenPage();
        StartDetection();
        ASSERT_NE(Screen().find("Center the D-pad or joystick,"), std::string::npos) << where;
        // The controller is looked up when the button is pressed, so the capture surrounds just
        // the click. A known controller prints nothing.
        testing::internal::CaptureStdout();
        Click(0, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(use_joystick, 1) << where;
        EXPECT_EQ(joystick_index, 0) << where;
        if (d.list != 0) {
            EXPECT_EQ(out, "") << where;
            EXPECT_EQ(GD_TopWindow()->title_text.value_or(""), "Gamepad/Joystick configuration")
                << where;
            ExpectOutcome(d.list, where);
        } else {
            // An unknown controller goes on to calibration, whose window is still open here.
            // TearDown dismisses it and checks that this, too, closes the controller and turns the
            // events off.
            EXPECT_NE(out.find("Unknown joystick"), std::string::npos) << where;
            EXPECT_EQ(joyb_fire, 0) << where << ": an unknown controller keeps the buttons";
            EXPECT_EQ(joystick_x_axis, 0) << where;
        }
        TearDown();
    }
}

TEST_F(JoystickPage, ListAHandsOutVirtualButtonsInListOrder) {
    struct Case {
        // The value of `joyb_speed` before the lists are applied; 29 stands for always run.
        int speed_before;
        std::map<std::string, int> virtuals;
        int physical[11];
    };
    // Virtual buttons are handed out from 0 as the list names its actions: fire gets 0 for
    // physical 15, speed 1 for 14, use 2 for 13. With always run set, speed is passed over and use
    // gets 1, so everything after it moves down one slot and slot 8 keeps the 8 from the reset.
    const Case cases[] = {
        {2,
         {{"fire", 0},
          {"speed", 1},
          {"use", 2},
          {"jump", 3},
          {"strafeleft", 4},
          {"straferight", 5},
          {"prevweapon", 6},
          {"nextweapon", 7},
          {"menu_activate", 8},
          {"strafe", -1},
          {"toggle_automap", -1}},
         {15, 14, 13, 12, 8, 9, 10, 11, 3, 9, 7}},
        // Always run stays, and takes no virtual button.
        {29,
         {{"fire", 0},
          {"speed", 29},
          {"use", 1},
          {"jump", 2},
          {"strafeleft", 3},
          {"straferight", 4},
          {"prevweapon", 5},
          {"nextweapon", 6},
          {"menu_activate", 7},
          {"strafe", -1},
          {"toggle_automap", -1}},
         {15, 13, 12, 8, 9, 10, 11, 3, 8, 9, 7}},
    };
    // There is no SetUp between the rounds, so the second case starts from what the first left
    // behind and relies on the reset list to clear it.
    for (const Case &c : cases) {
        joyb_speed = c.speed_before;
        joystick_physical_buttons[9] = 4;  // the reset puts 9 back
        joystick_physical_buttons[10] = 7; // no list touches it
        // The reset comes first and the controller's list is laid over it. This is how strafe,
        // which starts at 1 and is not in list A, ends at -1.
        SU_ApplyJoystickSettings(joystick_reset_settings);
        // The result is used without a test for null, so the name and the three counts must be
        // those of a row in the table.
        SU_ApplyJoystickSettings(
            SU_FindKnownController("PLAYSTATION(R)3 Controller", 4, 19, 0)->settings);
        for (const auto &[action, expected] : c.virtuals) {
            EXPECT_EQ(*actions.at(action), expected) << c.speed_before << " " << action;
        }
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(joystick_physical_buttons[i], c.physical[i]) << c.speed_before << " " << i;
        }
    }
}

TEST_F(JoystickPage, AlwaysRunSurvivesEveryList) {
    // Walking the program's own table means that a row added there is covered without touching
    // this test.
    for (const KnownController &row : known_controllers) {
        // Set again in each round, so that one list that overwrites it does not make the following
        // rows fail as well.
        joyb_speed = 29;
        SU_ApplyJoystickSettings(joystick_reset_settings);
        SU_ApplyJoystickSettings(row.settings);
        EXPECT_EQ(joyb_speed, 29) << row.name;
    }
}

TEST_F(JoystickPage, APressOnTheSecondControllerSelectsIt) {
    state.controllers = {MakeController("Logitech Dual Action", 4, 12, 1),
                         MakeController("Wireless Controller", 6, 14, 1)};
    OpenPage();
    StartDetection();
    // The fake queues a press just for a controller that is open, so this also shows that the
    // detection opens the second controller and not merely the first.
    Click(1, 4);
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(joystick_index, 1);
    ExpectOutcome('I', "second controller");
    EXPECT_NE(Screen().find("Controller        Wireless Controller"), std::string::npos)
        << Screen();
}

TEST_F(JoystickPage, AnUnknownControllerIsReportedAndCalibrated) {
    struct Case {
        const char *name;
        const char *printed;
    };
    // A controller for which SDL reports no name is printed with an empty one, and the rest of the
    // path is the same.
    const Case cases[] = {
        {"Pad of Mine", "Unknown joystick 'Pad of Mine' with 3 axes, 5 buttons, 2 hats\n"},
        {nullptr, "Unknown joystick '' with 3 axes, 5 buttons, 2 hats\n"},
    };
    for (const Case &c : cases) {
        SetUp();
        state.controllers = {MakeController(c.name, 3, 5, 2)};
        // Neither value is a default: Fire sits on virtual 4, which leads to physical 1. That way
        // the checks at the end can tell settings that were kept from settings that were reset.
        joyb_fire = 4;
        joystick_physical_buttons[4] = 1;
        OpenPage();
        StartDetection();
        testing::internal::CaptureStdout();
        Click(0, 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(c.printed) +
                      "Please consider sending in details about your gamepad!\n");
        // Forward/backward first, confirmed with the button of the detection.
        EXPECT_NE(Screen().find("Push the D-pad or joystick up,"), std::string::npos) << Screen();
        // The stick is pushed before the wrong button is pressed, so the reading alone would be
        // enough. The prompt stays because button 3 is not the one that made the detection.
        state.controllers[0].axes[1] = -20000;
        Click(0, 3); // not the calibration button
        EXPECT_NE(Screen().find("Push the D-pad or joystick up,"), std::string::npos);
        Click(0, 2);
        EXPECT_EQ(joystick_y_axis, 1);
        EXPECT_EQ(joystick_y_invert, 0);
        // Then turn left/right.
        state.controllers[0].axes[1] = 0;
        // The prompt asks for a push to the left, and this axis answers with a positive value, so
        // it is stored as inverted.
        state.controllers[0].axes[2] = 25000;
        EXPECT_NE(Screen().find("Push the D-pad or joystick to the"), std::string::npos)
            << Screen();
        Click(0, 2);
        EXPECT_EQ(joystick_x_axis, 2);
        EXPECT_EQ(joystick_x_invert, 1);
        // The strafe axis is left, and so is the button mapping.
        EXPECT_EQ(GD_TopWindow()->title_text.value_or(""), "Gamepad/Joystick configuration");
        EXPECT_EQ(joystick_strafe_axis, -1);
        EXPECT_EQ(joyb_fire, 4);
        EXPECT_EQ(joystick_physical_buttons[4], 1);
        EXPECT_EQ(use_joystick, 1);
        EXPECT_EQ(joystick_index, 0);
        TearDown();
    }
}

TEST_F(JoystickPage, AbortingTheDetectionKeepsTheControllerThatWasSet) {
    state.controllers = {MakeController("Logitech Dual Action", 4, 12, 1),
                         MakeController("Wireless Controller", 6, 14, 1)};
    // Chooses the second controller, so that restoring it cannot be confused with falling back to
    // the first one or to none.
    use_joystick = 1;
    joystick_index = 1;
    OpenPage();
    StartDetection();
    EXPECT_EQ(use_joystick, 0) << "off while the detection waits";
    fakejoy::TypeKey(SDLK_ESCAPE, 27);
    // The detection had switched the joystick off while it waited, so Escape has to bring back the
    // old value and not just leave things as they are.
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(joystick_index, 1);
    EXPECT_NE(Screen().find("Controller        Wireless Controller"), std::string::npos)
        << Screen();
    EXPECT_EQ(state.starts, state.stops);
    EXPECT_EQ(state.event_state, SDL_IGNORE);
    // The detection's hook is gone: a press changes nothing any more.
    SDL_JoystickEventState(SDL_ENABLE);
    // The fake sends a press just while its events are on and the controller is open. Both are
    // forced here, as otherwise the press would never reach the toolkit and the check below would
    // prove nothing.
    state.event_state = SDL_ENABLE;
    state.controllers[0].open_count = 1;
    Click(0, 0);
    // Put back by hand, because TearDown expects no open controller and the events switched off.
    state.controllers[0].open_count = 0;
    state.event_state = SDL_IGNORE;
    EXPECT_EQ(joystick_index, 1);
}

TEST_F(JoystickPage, WithoutControllersTheDetectionSaysSoAndSwitchesOff) {
    struct Case {
        const char *what;
        std::vector<fakejoy::Controller> controllers;
    };
    fakejoy::Controller broken = MakeController("Broken", 2, 2, 0);
    // The controller is still counted but opening it returns null, so the detection has one to try
    // and ends up with none.
    broken.can_open = false;
    const Case cases[] = {{"none connected", {}}, {"none can be opened", {broken}}};
    for (const Case &c : cases) {
        SetUp();
        state.controllers = c.controllers;
        // A controller is set beforehand to show the difference from aborting: when none can be
        // found, the old choice is dropped and not restored.
        use_joystick = 1;
        joystick_index = 0;
        OpenPage();
        StartDetection();
        const std::string screen = Screen();
        EXPECT_NE(screen.find("No gamepads or joysticks could be found."), std::string::npos)
            << c.what << "\n"
            << screen;
        EXPECT_NE(screen.find("some drivers or otherwise configure it."), std::string::npos);
        // The message box has no title, which sets it apart from the page and from the detection
        // window.
        EXPECT_EQ(GD_TopWindow()->title_text, std::nullopt);
        EXPECT_EQ(use_joystick, 0);
        EXPECT_EQ(joystick_index, -1);
        // Closes the message, so that the page beneath it is on top again and its label can be
        // read.
        fakejoy::TypeKey(SDLK_ESCAPE, 27);
        EXPECT_NE(Screen().find("Controller        None set"), std::string::npos) << c.what;
        TearDown();
    }
}

TEST_F(JoystickPage, TheControllerLabelShowsTheChosenName) {
    // Seventy characters are more than the row can hold. The label is cut to 58, after the 18
    // columns of "Controller" and its padding, and the window's border, written as three UTF-8
    // bytes, must still follow in its place.
    const std::string long_name(70, 'N');
    struct Case {
        std::optional<std::string> name;
        int index;
        std::string shown;
    };
    // An index of -1 or past the last controller gives "None set". A chosen controller without a
    // name is different: its label stays blank.
    const Case cases[] = {
        {"Logitech Dual Action", 0, "Controller        Logitech Dual Action"},
        {"Logitech Dual Action", -1, "Controller        None set"},
        {"Logitech Dual Action", 1, "Controller        None set"},
        {long_name, 0, "Controller        " + long_name.substr(0, 58) + " \xe2\x94\x82"},
        {std::nullopt, 0, "Controller                "},
    };
    for (const Case &c : cases) {
        SetUp();
        state.controllers = {MakeController(c.name ? c.name->c_str() : nullptr, 2, 2, 0)};
        joystick_index = c.index;
        OpenPage();
        const std::string screen = Screen();
        EXPECT_NE(screen.find(c.shown), std::string::npos) << c.shown << "\n" << screen;
        // The page has been drawn twice by now, in OpenPage and by Screen, yet there is one start,
        // so drawing does not start the subsystem again.
        EXPECT_EQ(state.starts, 1) << "the label reads the name from a started subsystem";
        TearDown();
    }
}

TEST_F(JoystickPage, TheLabelFollowsADetection) {
    state.controllers = {MakeController("Logitech Dual Action", 4, 12, 1)};
    OpenPage();
    EXPECT_NE(Screen().find("Controller        None set"), std::string::npos);
    StartDetection();
    Click(0, 0);
    EXPECT_NE(Screen().find("Controller        Logitech Dual Action"), std::string::npos)
        << Screen();
    // Twice: the page's own start is given back each time.
    StartDetection();
    Click(0, 0);
    EXPECT_NE(Screen().find("Controller        Logitech Dual Action"), std::string::npos);
    // This is checked while the page is still open, so neither the label nor the two detections
    // may leave a start to be undone on closing.
    EXPECT_EQ(state.starts, state.stops);
}

TEST_F(JoystickPage, TheWindowShowsItsRowsForEachGame) {
    struct Case {
        GameVariant family;
        int speed;
        bool jump;
        bool speed_row;
    };
    // Jump appears for tamsk and orvene and not for vorl and sarvane. The Speed row disappears for
    // tamsk with 29, the value of always run there. A speed of 19 for vorl is no virtual button
    // either but keeps the row, so being above 10 is not what hides it.
    const Case cases[] = {
        {vorl, 2, false, true},  {sarvane, 2, false, true}, {tamsk, 2, true, true},
        {orvene, 2, true, true}, {tamsk, 29, true, false},  {vorl, 19, false, true},
    };
    // The family is a global that the fixture sets once for the suite, so it is saved here and put
    // back in each round.
    const GameVariant bound = current_family;
    for (const Case &c : cases) {
        SetUp();
        current_family = c.family;
        joyb_speed = c.speed;
        OpenPage();
        const std::string screen = Screen();
        // Restored as soon as the page is drawn and before TearDown closes it, so the other family
        // is in force just for building and drawing the page.
        current_family = bound;
        const std::string where = std::to_string(c.family) + " speed " + std::to_string(c.speed);
        // These rows are the same for all the games and show the defaults. Buttons are counted
        // from one, so Use on button 3 reads "BUTTON #4", while axes are counted from zero, so
        // axis 1 reads "AXIS #1".
        for (const char *text :
             {"Gamepad/Joystick configuration", "Controller", "Axes", "Forward/backward  AXIS #1",
              "Turn left/right   AXIS #0", "Strafe left/right (none)", "Buttons",
              "Fire/Attack       BUTTON #1  Strafe Left    (none)",
              "Use               BUTTON #4  Strafe Right   (none)", "T=Test"}) {
            EXPECT_NE(screen.find(text), std::string::npos) << where << ": " << text << "\n"
                                                            << screen;
        }
        EXPECT_EQ(screen.find("Jump") != std::string::npos, c.jump) << where << "\n" << screen;
        EXPECT_EQ(screen.find("Speed") != std::string::npos, c.speed_row) << where;
        EXPECT_STREQ(GD_TopWindow()->help_page, SU_HelpAddress("setup-gamepad"));
        TearDown();
    }
}

} // namespace
