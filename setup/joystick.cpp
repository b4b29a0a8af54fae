/*
 * Sets up a controller: a button press picks the device, a ready-made list is applied when its
 * name and counts are known, and otherwise the axis calibration takes over. DetectPressed opens
 * the devices and installs DetectionPoll, which hands presses to DetectionPress, while
 * DetectionClosed tidies up however the window ends. These callbacks share the one `page` record
 * and leave their results in the global joystick settings. Starts and stops of the joystick
 * subsystem must pair up, and `page.started` says whether the page still owes a stop.
 */
#include "setup/joystick.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/d_game.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "platform/p_joystick.h"
#include "setup/joystick_axis.h"
#include "setup/joystick_button.h"

int use_joystick = 0;
// -1 means no controller is chosen. Otherwise it is a device number, compared with the current
// device count before a controller is opened or named from it, as a stored number may no longer
// exist.
int joystick_index = -1;
// For all three axis settings a negative value is none and a plain number is that axis. A value
// carrying SU_AXIS_BUTTONS or SU_AXIS_HAT keeps its details in the low two bytes.
int joystick_x_axis = 0;
int joystick_y_axis = 1;
int joystick_strafe_axis = -1;
// Calibration sets an invert flag to 1 when the first direction asked for, left or up, turns out
// to be the positive end of the axis.
int joystick_x_invert = 0;
int joystick_y_invert = 0;
int joystick_strafe_invert = 0;
// Indexed by virtual button. The default maps each one to the physical button of the same number.
int joystick_physical_buttons[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

namespace {

// Axis values of the lists: two buttons, and hat 0 either way.
constexpr int Buttons(int negative, int positive) {
    // The low byte is the button for left or up, the next byte the one for right or down.
    // Buttons(7, 5) adds 7 + 1280 = 1287 to the flag, which SU_FormatAxis shows as "BUTTONS
    // #7+#5".
    return SU_AXIS_BUTTONS + negative + 256 * positive;
}
// The low byte is the hat number, here 0, and the byte above it holds the direction.
constexpr int hat_horizontal = SU_AXIS_HAT | (SU_HAT_HORIZONTAL << 8);
constexpr int hat_vertical = SU_AXIS_HAT | (SU_HAT_VERTICAL << 8);

// The order of "joyb_" entries decides their virtual buttons. Here joyb_fire comes first, so
// virtual button 0 becomes physical button 15 and joyb_fire is stored as 0; joyb_speed then takes
// virtual button 1 for physical button 14.
constexpr JoystickSetting list_a[] = {
    {"joystick_x_axis", Buttons(7, 5)},
    {"joystick_y_axis", Buttons(4, 6)},
    {"joyb_fire", 15},
    {"joyb_speed", 14},
    {"joyb_use", 13},
    {"joyb_jump", 12},
    {"joyb_strafeleft", 8},
    {"joyb_straferight", 9},
    {"joyb_prevweapon", 10},
    {"joyb_nextweapon", 11},
    {"joyb_menu_activate", 3},
    {nullptr, 0},
};

constexpr JoystickSetting list_b[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

constexpr JoystickSetting list_c[] = {
    {"joystick_x_axis", Buttons(2, 3)},
    {"joystick_y_axis", Buttons(1, 0)},
    {"joyb_fire", 9},
    {"joyb_speed", 10},
    {"joyb_use", 5},
    {"joyb_prevweapon", 7},
    {"joyb_nextweapon", 6},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

// Strafing is on plain axis 2 here, so the list names no strafe buttons and they stay at the -1
// that the reset list gave them.
constexpr JoystickSetting list_d[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joystick_strafe_axis", 2},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

// joyb_menu_activate stands before joyb_prevweapon, so it takes virtual button 6 and
// joyb_prevweapon takes 7. Swapping the two lines would swap those numbers but keep the physical
// buttons.
constexpr JoystickSetting list_e[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 4},
    {"joyb_straferight", 5},
    {"joyb_menu_activate", 7},
    {"joyb_prevweapon", 6},
    {nullptr, 0},
};

constexpr JoystickSetting list_f[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 2},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 11},
    {nullptr, 0},
};

constexpr JoystickSetting list_g[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1},    {"joyb_fire", 3},
    {"joyb_speed", 2},      {"joyb_use", 1},           {"joyb_jump", 0},
    {"joyb_strafeleft", 6}, {"joyb_straferight", 7},   {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5}, {"joyb_menu_activate", 9}, {nullptr, 0},
};

constexpr JoystickSetting list_h[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1},
    {"joyb_use", 0},        {"joyb_speed", 1},
    {"joyb_jump", 2},       {"joyb_fire", 3},
    {"joyb_strafeleft", 4}, {"joyb_straferight", 5},
    {"joyb_prevweapon", 6}, {"joyb_menu_activate", 7},
    {nullptr, 0},
};

constexpr JoystickSetting list_i[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_use", 2},
    {"joyb_jump", 3},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 12},
    {nullptr, 0},
};

// Keys that a list leaves out, such as joyb_menu_activate here, end up unbound, because the reset
// list runs first.
constexpr JoystickSetting list_j[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1}, {"joyb_fire", 0}, {"joyb_strafe", 1},
    {"joyb_use", 3},        {"joyb_speed", 2},      {nullptr, 0},
};

constexpr JoystickSetting list_k[] = {
    {"joystick_x_axis", hat_horizontal},
    {"joystick_y_axis", hat_vertical},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 2},
    {"joyb_use", 0},
    {"joyb_strafeleft", 8},
    {"joyb_straferight", 9},
    {"joyb_prevweapon", 6},
    {"joyb_nextweapon", 7},
    {"joyb_menu_activate", 11},
    {nullptr, 0},
};

// Several rows of known_controllers share this list, so a change here reaches all of them.
constexpr JoystickSetting list_l[] = {
    {"joystick_x_axis", 0},
    {"joystick_y_axis", 1},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 0},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_menu_activate", 11},
    {"joyb_toggle_automap", 10},
    {nullptr, 0},
};

// The longest controller name the window shows: the button spans all but
// the first column of a window at most 80 columns wide.
constexpr size_t max_shown_name = 58;

// The page, for the life of the program.
struct JoystickPage {
    // The button pressed during detection. It is handed on to both axis calibrations, so that they
    // skip the centring step and expect this same button as confirmation.
    int calibration_button = -1;
    // A device that would not open keeps a null entry, so that position and device number stay
    // equal.
    std::vector<SDL_Joystick *> handles; // opened for the detection, by index
    // Whoever calls P_StopJoysticks for this start must also clear the flag, or the subsystem
    // would be stopped twice.
    int started = 0;                     // the page holds a start of the joystick subsystem
    Button *controller_button = nullptr;
    AxisField *forward_field = nullptr;
    AxisField *turn_field = nullptr;
    Window *detection_window = nullptr;
    // The switch and controller before a detection, restored on Abort.
    int detected = 0;
    // Saved because DetectPressed clears the live settings while its window is open.
    int use_before = 0;
    int index_before = -1;
};

// The widget callbacks are connected with a null data pointer and find their state here.
JoystickPage page;

// A trailing "*" is left out of the comparison: "SFC30 *" compares the first 6 characters only,
// and a shorter name fails. Case and trailing spaces count in both branches.
bool NameMatches(const char *pattern, const char *name) {
    const size_t length = strlen(pattern);
    if (length > 0 && pattern[length - 1] == '*') {
        return strncmp(pattern, name, length - 1) == 0;
    }
    return strcmp(pattern, name) == 0;
}

// Goes through the configuration by key, so that one list can set variables that live in different
// units. 16 characters hold any 32-bit int with its sign.
void SetFromNumber(const char *key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    M_SetVariableText(key, text);
}

// Shows the chosen controller's name, or "None set" when there is no valid choice or the subsystem
// will not start. It also gives back the page's start if one is held, so callers must not rely on
// the subsystem afterwards.
void UpdateControllerLabel() {
    if (page.controller_button == nullptr) {
        return;
    }
    // Reading a name needs the subsystem running. A start made just for this is tracked apart from
    // the page's own, so that each gets exactly one stop.
    int own_start = 0;
    if (!page.started) {
        own_start = P_StartJoysticks();
    }
    std::string label = "None set";
    const JoystickOps &ops = P_Joysticks();
    if ((page.started || own_start) && joystick_index >= 0 && joystick_index < ops.count()) {
        const char *name = ops.name(joystick_index);
        label = name != nullptr ? name : "";
        // A longer name would widen the window, so it is cut to the limit.
        if (label.size() > max_shown_name) {
            label.resize(max_shown_name);
        }
    }
    GD_RelabelButton(page.controller_button, label.c_str());
    if (page.started) {
        P_StopJoysticks();
        page.started = 0;
    }
    if (own_start) {
        P_StopJoysticks();
    }
}

// Passed as the completion callback of the forward calibration, so it runs only when that one
// finishes and not after an abort. The field is null once the page has closed.
void CalibrateTurn() {
    if (page.turn_field != nullptr) {
        SU_CalibrateAxis(page.turn_field, page.calibration_button, nullptr);
    }
}

// A press of one of the controllers opened for the detection: 1 when it
// was taken (the window is closed then), 0 when it is not one of theirs.
int DetectionPress(int which, int button) {
    // An index out of range or a device that failed to open cannot be examined, so the press is
    // left untaken and the detection goes on.
    if (which < 0 || static_cast<size_t>(which) >= page.handles.size() ||
        page.handles[static_cast<size_t>(which)] == nullptr) {
        return 0;
    }
    use_joystick = 1;
    joystick_index = which;
    page.calibration_button = button;
    // Must be set before the window is dismissed, or DetectionClosed would treat this as an abort
    // and restore the old controller.
    page.detected = 1;

    const JoystickOps &ops = P_Joysticks();
    SDL_Joystick *joystick = page.handles[static_cast<size_t>(which)];
    const char *reported = ops.name(which);
    const std::string name = reported != nullptr ? reported : "";
    // The counts need the open handle, which DetectionClosed closes, so they are read before the
    // window goes.
    const int axes = ops.num_axes(joystick);
    const int buttons = ops.num_buttons(joystick);
    const int hats = ops.num_hats(joystick);
    const KnownController *known = SU_FindKnownController(name.c_str(), axes, buttons, hats);
    if (known != nullptr) {
        // The reset comes first, so that bindings from an earlier controller do not survive under
        // keys the new list lacks.
        SU_ApplyJoystickSettings(joystick_reset_settings);
        SU_ApplyJoystickSettings(known->settings);
        GD_DismissWindow(page.detection_window);
        return 1;
    }
    printf("Unknown joystick '%s' with %i axes, %i buttons, %i hats\n", name.c_str(), axes, buttons,
           hats);
    printf("Please consider sending in details about your gamepad!\n");
    fflush(stdout);
    // The detection window goes before the calibration starts: DetectionClosed removes the input
    // poll and turns joystick events off, which would cut off a calibration already running.
    // Existing button bindings and the strafe axis are kept on this path.
    GD_DismissWindow(page.detection_window);
    if (page.forward_field != nullptr) {
        SU_CalibrateAxis(page.forward_field, page.calibration_button, CalibrateTurn);
    }
    return 1;
}

// Takes queued presses until one is accepted, then stops at once, since the handles are closed by
// then. Presses that are not accepted are dropped.
int DetectionPoll(void *) {
    int which = 0;
    int button = 0;
    while (P_Joysticks().next_press(&which, &button)) {
        if (DetectionPress(which, button)) {
            return 1;
        }
    }
    return 0;
}

// Runs after a successful detection and after an abort alike. The handles are closed while the
// subsystem is still running, and the label update at the end makes its own short start to read
// the name.
void DetectionClosed(Widget *, void *) {
    const JoystickOps &ops = P_Joysticks();
    for (SDL_Joystick *joystick : page.handles) {
        if (joystick != nullptr) {
            ops.close(joystick);
        }
    }
    page.handles.clear();
    page.handles.shrink_to_fit();
    P_SetJoystickEvents(0);
    if (page.started) {
        P_StopJoysticks();
        page.started = 0;
    }
    GD_SetInputPoll(nullptr, nullptr);
    if (!page.detected) {
        // Aborted: a look at the window must not lose a working set-up.
        use_joystick = page.use_before;
        joystick_index = page.index_before;
    }
    page.detection_window = nullptr;
    UpdateControllerLabel();
}

// Opens all devices at once, so that a press on any of them can identify the one to use.
void DetectPressed(Widget *, void *) {
    // A second detection would overwrite the saved settings with the cleared ones and lose the
    // open handles.
    if (page.detection_window != nullptr) {
        return;
    }
    if (!page.started) {
        page.started = P_StartJoysticks();
    }
    const JoystickOps &ops = P_Joysticks();
    page.handles.clear();
    int opened = 0;
    if (page.started) {
        const int count = ops.count();
        for (int i = 0; i < count; ++i) {
            // Failures are stored as null too. If device 1 will not open, a press on device 2 must
            // still find its handle at position 2.
            page.handles.push_back(ops.open(i));
            opened += page.handles.back() != nullptr ? 1 : 0;
        }
    }
    // A failed start ends here as well, as no device was opened. UpdateControllerLabel then
    // releases the page's start, if there is one, and shows "None set".
    if (opened == 0) {
        page.handles.clear();
        GD_ShowMessage(nullptr, "%s",
                       "No gamepads or joysticks could be found.\n\n"
                       "Try configuring your controller from within\n"
                       "your OS first. Maybe you need to install\n"
                       "some drivers or otherwise configure it.");
        use_joystick = 0;
        joystick_index = -1;
        UpdateControllerLabel();
        return;
    }
    page.detected = 0;
    // Both must be saved before they are cleared below, as DetectionClosed restores them on an
    // abort.
    page.use_before = use_joystick;
    page.index_before = joystick_index;
    P_SetJoystickEvents(1);
    Window *window = SU_OpenCalibrationWindow(GD_MakeLabel(su_centre_prompt));
    page.detection_window = window;
    GD_SetInputPoll(DetectionPoll, nullptr);
    GD_Connect(window, "closed", DetectionClosed, nullptr);
    use_joystick = 0;
    joystick_index = -1;
}

// A detection or calibration may outlast the page, so the pointers are cleared; the functions that
// use them test for null first.
void PageClosed(Widget *, void *) {
    page.controller_button = nullptr;
    page.forward_field = nullptr;
    page.turn_field = nullptr;
}

// Fills one line of the six-column table: the label, the field across three columns and two empty
// cells. Adding or dropping a cell would shift the rows that follow.
AxisField *AddAxisRow(Window *window, const char *label, int *axis, int *invert, int orientation) {
    AxisField *field = SU_MakeAxisField(axis, invert, orientation);
    GD_AppendAll(window, GD_MakeLabel(label), field, GD_SPAN_RIGHT, GD_SPAN_RIGHT, GD_EMPTY_CELL,
                 GD_EMPTY_CELL);
    return field;
}

struct ButtonRow {
    const char *label;
    int *variable;
};

// Each entry takes three cells, so two entries share a line of the six-column table and the array
// reads left, right, left, right. When an entry is skipped, the later ones move up by one place.
void AddButtonRows(Window *window) {
    const ButtonRow rows[] = {
        {"Fire/Attack", &joyb_fire},
        {"Strafe Left", &joyb_strafeleft},
        {"Use", &joyb_use},
        {"Strafe Right", &joyb_straferight},
        {"Previous weapon", &joyb_prevweapon},
        {"Strafe", &joyb_strafe},
        {"Next weapon", &joyb_nextweapon},
        {"Speed", &joyb_speed},
        {"Jump", &joyb_jump},
        {"Activate menu", &joyb_menu_activate},
        {"Toggle Automap", &joyb_toggle_automap},
    };
    for (const ButtonRow &row : rows) {
        // From SU_ALWAYS_RUN upwards the variable means always run and not a button, and a capture
        // here would overwrite that.
        if (row.variable == &joyb_speed && joyb_speed >= SU_ALWAYS_RUN) {
            continue;
        }
        if (row.variable == &joyb_jump && current_family != tamsk && current_family != orvene) {
            continue;
        }
        GD_AppendAll(window, GD_MakeLabel(row.label), SU_MakeButtonCapture(row.variable),
                     GD_EMPTY_CELL);
    }
}

} // namespace

// -1 unbinds an axis or action. The physical buttons go back to the identity mapping, from which a
// controller's list then replaces as many entries as it hands out.
const JoystickSetting joystick_reset_settings[] = {
    {"joystick_x_axis", -1},
    {"joystick_x_invert", 0},
    {"joystick_y_axis", -1},
    {"joystick_y_invert", 0},
    {"joystick_strafe_axis", -1},
    {"joystick_strafe_invert", 0},
    {"joyb_fire", -1},
    {"joyb_use", -1},
    {"joyb_strafe", -1},
    {"joyb_speed", -1},
    {"joyb_strafeleft", -1},
    {"joyb_straferight", -1},
    {"joyb_prevweapon", -1},
    {"joyb_nextweapon", -1},
    {"joyb_jump", -1},
    {"joyb_menu_activate", -1},
    {"joyb_toggle_automap", -1},
    {"joystick_physical_button0", 0},
    {"joystick_physical_button1", 1},
    {"joystick_physical_button2", 2},
    {"joystick_physical_button3", 3},
    {"joystick_physical_button4", 4},
    {"joystick_physical_button5", 5},
    {"joystick_physical_button6", 6},
    {"joystick_physical_button7", 7},
    {"joystick_physical_button8", 8},
    {"joystick_physical_button9", 9},
    {nullptr, 0},
};

// The first matching row wins, so a broader "*" pattern belongs after narrower ones with the same
// counts. One name can appear twice with different axis counts, as with 4 and 6 axes below.
// Trailing spaces are part of a name.
const KnownController known_controllers[SU_KNOWN_CONTROLLERS] = {
    {"PLAYSTATION(R)3 Controller", 4, 19, 0, list_a},
    {"AIRFLO             ", 4, 13, 1, list_b},
    {"Wiimote (*", 6, 26, 0, list_c},
    {"Controller (XBOX 360 For Windows)", 5, 10, 1, list_d},
    {"Controller (XBOX One For Windows)", 5, 10, 1, list_d},
    {"Microsoft X-Box 360 pad", 6, 11, 1, list_e},
    {"Microsoft X-Box One pad", 6, 11, 1, list_e},
    {"Logitech Dual Action", 4, 12, 1, list_f},
    {"USB Vibration Joystick", 4, 12, 1, list_g},
    {"USB,2-axis 8-button gamepad  ", 2, 8, 0, list_h},
    {"Wireless Controller", 6, 14, 1, list_i},
    {"WiseGroup.,Ltd Gameport to USB Controller", 4, 8, 1, list_j},
    {"Gameport to USB Controller", 2, 8, 1, list_j},
    {"8Bitdo NES30 Pro", 4, 16, 1, list_k},
    {"8Bitdo SFC30 GamePad*", 4, 16, 1, list_l},
    {"8Bitdo SFC30 GamePad*", 6, 16, 1, list_l},
    {"8Bitdo SNES30 GamePad*", 4, 16, 1, list_l},
    {"SFC30 *", 4, 12, 1, list_l},
};

// Binds the keys that the lists use, apart from the "joyb_" ones. The array bound of 11 is
// repeated in the loop and must change together with the array.
void SU_AttachJoystickSettings() {
    M_AttachIntVariable("use_joystick", &use_joystick);
    M_AttachIntVariable("joystick_index", &joystick_index);
    M_AttachIntVariable("joystick_x_axis", &joystick_x_axis);
    M_AttachIntVariable("joystick_y_axis", &joystick_y_axis);
    M_AttachIntVariable("joystick_strafe_axis", &joystick_strafe_axis);
    M_AttachIntVariable("joystick_x_invert", &joystick_x_invert);
    M_AttachIntVariable("joystick_y_invert", &joystick_y_invert);
    M_AttachIntVariable("joystick_strafe_invert", &joystick_strafe_invert);
    for (int i = 0; i < 11; ++i) {
        char name[32];
        snprintf(name, sizeof(name), "joystick_physical_button%i", i);
        M_AttachIntVariable(name, &joystick_physical_buttons[i]);
    }
}

// The three counts must match exactly, even for a "*" name. An empty name matches no row of the
// present table, so a device without a name counts as unknown.
const KnownController *SU_FindKnownController(const char *name, int axes, int buttons, int hats) {
    if (name == nullptr) {
        name = "";
    }
    for (const KnownController &row : known_controllers) {
        if (NameMatches(row.name, name) && row.axes == axes && row.buttons == buttons &&
            row.hats == hats) {
            return &row;
        }
    }
    return nullptr;
}

// For list_b, joyb_fire with 2 stores joystick_physical_button0 = 2 and joyb_fire = 0, and
// joyb_speed with 0 stores joystick_physical_button1 = 0 and joyb_speed = 1.
void SU_ApplyJoystickSettings(const JoystickSetting *settings) {
    int next_virtual = 0;
    for (const JoystickSetting *s = settings; s->key != nullptr; ++s) {
        // Skipped before a virtual button is handed out, so no gap is left: in list_b joyb_jump
        // then takes virtual button 1 instead of 2.
        if (strcmp(s->key, "joyb_speed") == 0 && joyb_speed >= SU_ALWAYS_RUN) {
            continue;
        }
        // A "joyb_" key with -1 uses up no virtual button and is written as it is at the end of
        // the loop.
        if (strncmp(s->key, "joyb_", 5) == 0 && s->value >= 0) {
            if (next_virtual >= SU_VIRTUAL_BUTTONS) {
                continue; // no list hands out more than there are
            }
            char physical[40];
            snprintf(physical, sizeof physical, "joystick_physical_button%i", next_virtual);
            SetFromNumber(physical, s->value);
            SetFromNumber(s->key, next_virtual);
            ++next_virtual;
            continue;
        }
        SetFromNumber(s->key, s->value);
    }
}

void SU_OpenJoystickPage(const char *executable) {
    Window *window = GD_OpenWindow("Gamepad/Joystick configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-gamepad"));
    GD_ChangeColumnCount(window, 6);
    GD_FixColumnWidths(window, 18, 10, 1, 15, 10, 0);

    Button *controller = GD_MakeButton("zzzzzzzzzzzzzzzzzzzz");
    GD_Connect(controller, "pressed", DetectPressed, nullptr);
    // The name may be long: the button spans the rest of the row, so that
    // it does not push the columns below aside.
    GD_AppendAll(window, GD_MakeLabel("Controller"), controller, GD_SPAN_RIGHT, GD_SPAN_RIGHT,
                 GD_SPAN_RIGHT, GD_SPAN_RIGHT);

    GD_Append(window, GD_MakeSeparator("Axes"));
    // The forward and turn fields are remembered because an unknown controller starts their
    // calibration after detection. The strafe field is calibrated only from its own row.
    page.forward_field = AddAxisRow(window, "Forward/backward", &joystick_y_axis,
                                    &joystick_y_invert, SU_AXIS_VERTICAL);
    page.turn_field = AddAxisRow(window, "Turn left/right", &joystick_x_axis, &joystick_x_invert,
                                 SU_AXIS_HORIZONTAL);
    AddAxisRow(window, "Strafe left/right", &joystick_strafe_axis, &joystick_strafe_invert,
               SU_AXIS_HORIZONTAL);

    GD_Append(window, GD_MakeSeparator("Buttons"));
    AddButtonRows(window);

    GD_PutAction(window, 1, EX_NewTestAction(executable));
    GD_Connect(window, "closed", PageClosed, nullptr);
    // Recorded before the update, which does nothing while this pointer is null.
    page.controller_button = controller;
    UpdateControllerLabel();
}

const char *const su_centre_prompt = "Center the D-pad or joystick,\nand press a button.";

// A non-null result leaves the subsystem started, so the caller must end with
// SU_CloseChosenJoystick. The caller also turns joystick events on itself.
SDL_Joystick *SU_OpenChosenJoystick() {
    if (!P_StartJoysticks()) {
        return nullptr;
    }
    const JoystickOps &ops = P_Joysticks();
    SDL_Joystick *joystick = nullptr;
    // A number out of range and a device that refuses to open both leave the handle null and share
    // the failure path below.
    if (joystick_index >= 0 && joystick_index < ops.count()) {
        joystick = ops.open(joystick_index);
    }
    if (joystick == nullptr) {
        P_StopJoysticks();
        GD_ShowMessage(nullptr, "%s", "Please configure a controller first!");
    }
    return joystick;
}

// The handle is closed before the subsystem stops. Call it once for each successful open, since it
// gives back the start made there.
void SU_CloseChosenJoystick(SDL_Joystick *joystick) {
    P_Joysticks().close(joystick);
    P_SetJoystickEvents(0);
    P_StopJoysticks();
}

// Serves the detection as well as the calibrations. The caller connects "closed" for its own
// clean-up, since the abort action merely belongs to the window and restores no settings.
Window *SU_OpenCalibrationWindow(Label *prompt) {
    Window *window = GD_OpenWindow("Gamepad/Joystick calibration");
    GD_Append(window, GD_MakeStrut(0, 1));
    GD_Append(window, prompt);
    GD_Append(window, GD_MakeStrut(0, 1));
    // Positions 0 and 2 are set to null, which leaves the abort action as the only one.
    GD_PutAction(window, 0, nullptr);
    GD_PutAction(window, 1, GD_MakeAbortAction(window));
    GD_PutAction(window, 2, nullptr);
    return window;
}
