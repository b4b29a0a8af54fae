// Gamepad and joystick configuration: the settings, the known controllers
// and the "Gamepad/Joystick configuration" window.
#pragma once

// An open controller's handle, as the joystick operations (platform/
// p_joystick.h) give it: declared as SDL declares it, so that the pages'
// headers need none of SDL; only the units that call SDL include it.
struct _SDL_Joystick;
using SDL_Joystick = _SDL_Joystick;

struct Label;
struct Window;

extern int use_joystick, joystick_index;
extern int joystick_x_axis, joystick_y_axis, joystick_strafe_axis;
extern int joystick_x_invert, joystick_y_invert, joystick_strafe_invert;
// Which physical button each of the game's virtual buttons is.
extern int joystick_physical_buttons[11];

// One setting of a ready-made list: a configuration key and its value. The
// values of "joyb_" keys are physical buttons. A list ends with a null key.
struct JoystickSetting {
    const char *key;
    int value;
};

// A controller the program knows by the name and counts SDL reports. A
// name ending in "*" stands for every name that begins with the text
// before it; any other name must be equal in full.
struct KnownController {
    const char *name;
    int axes;
    int buttons;
    int hats;
    const JoystickSetting *settings;
};

constexpr int SU_KNOWN_CONTROLLERS = 18;
extern const KnownController known_controllers[SU_KNOWN_CONTROLLERS];
// Applied before every controller's own list.
extern const JoystickSetting joystick_reset_settings[];

void SU_AttachJoystickSettings();

// The first row that matches, or null. A null name counts as empty.
const KnownController *SU_FindKnownController(const char *name, int axes, int buttons, int hats);
// Applies a list in order: "joyb_" keys with a button are handed the next
// virtual button (from 0 for each list), which becomes that physical
// button; "joyb_speed" is passed over while it means always run.
void SU_ApplyJoystickSettings(const JoystickSetting *settings);

// Opens the window. `executable` is the game's file name for the "Test"
// action; it outlives the window.
void SU_OpenJoystickPage(const char *executable);

// What the calibrations and the button capture share.
// The first prompt of a calibration: the centre, confirmed by a button.
extern const char *const su_centre_prompt;
// Starts the joystick subsystem and opens the chosen controller
// (`joystick_index`). Without one the subsystem is stopped again, the user
// is told "Please configure a controller first!" and the result is null.
SDL_Joystick *SU_OpenChosenJoystick();
// Ends what SU_OpenChosenJoystick began: closes the controller, turns
// joystick events off and stops the subsystem.
void SU_CloseChosenJoystick(SDL_Joystick *joystick);
// The "Gamepad/Joystick calibration" window: `prompt` between blank lines
// and only an abort action.
Window *SU_OpenCalibrationWindow(Label *prompt);
