/*
 * Shows the controller button of a game action and captures a new one. Activating the field runs
 * StartCapture, which opens the controller, shows a prompt and installs CapturePoll; a press is
 * stored there and the prompt dismissed, and its "closed" signal leads to CaptureClosed, which
 * closes the controller and removes the poll. Actions hold virtual numbers that
 * joystick_physical_buttons turns into physical ones, so a binding changes both the variable and
 * its slot in that table.
 */
#include "setup/joystick_button.h"

#include "common/i_system.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_joystick.h"
#include "setup/capture_field.h"
#include "setup/joystick.h"

int *const su_virtual_buttons[SU_VIRTUAL_BUTTONS] = {
    &joyb_fire,       &joyb_use,           &joyb_strafe,         &joyb_speed,
    &joyb_strafeleft, &joyb_straferight,   &joyb_prevweapon,     &joyb_nextweapon,
    &joyb_jump,       &joyb_menu_activate, &joyb_toggle_automap,
};

namespace {

constexpr int capture_width = 10;

// A value of 20 or more has this meaning for the speed action alone; in any other action it is a
// physical button number.
bool AlwaysRun(const int *variable) {
    return variable == &joyb_speed && *variable >= SU_ALWAYS_RUN;
}

// The first button pressed on any open controller is the new button.
int CapturePoll(void *data) {
    auto *capture = static_cast<ButtonCapture *>(data);
    int which = 0;
    int physical = 0;
    if (!P_Joysticks().next_press(&which, &physical)) {
        return 0;
    }

    // Renumbering comes first so that each action with a button has a slot of its own. If two
    // actions shared a slot, writing the new physical button there would move both.
    SU_RenumberVirtualButtons();
    int virtual_button = -1;
    for (int i = 0; i < SU_VIRTUAL_BUTTONS; ++i) {
        if (su_virtual_buttons[i] == capture->variable) {
            virtual_button = i;
        }
    }
    if (virtual_button < 0) {
        I_Error("Couldn't find virtual button");
    }

    // This may also set the captured action itself to -1, when it already had this button, so its
    // own value is stored after the loop.
    if (capture->check_conflicts) {
        for (int *variable : su_virtual_buttons) {
            if (*variable >= 0 && !AlwaysRun(variable) &&
                SU_PhysicalButton(*variable) == physical) {
                *variable = -1;
            }
        }
    }
    *capture->variable = virtual_button;
    joystick_physical_buttons[virtual_button] = physical;
    GD_DismissWindow(capture->prompt_window);
    return 1;
}

void CaptureClosed(Widget *, void *data) {
    auto *capture = static_cast<ButtonCapture *>(data);
    SU_CloseChosenJoystick(capture->joystick);
    capture->joystick = nullptr;
    GD_SetInputPoll(nullptr, nullptr);
    capture->prompt_window = nullptr;
}

void StartCapture(ButtonCapture *capture) {
    if (capture->prompt_window != nullptr) {
        return;
    }
    capture->check_conflicts = SU_CheckConflictsNow();
    SDL_Joystick *joystick = SU_OpenChosenJoystick();
    // Nothing has been set up yet, so a controller that cannot be opened leaves no prompt or poll
    // behind.
    if (joystick == nullptr) {
        return;
    }
    capture->joystick = joystick;
    capture->prompt_window =
        GD_ShowMessage(nullptr, "%s", "Press the new button on the controller...");
    GD_SetInputPoll(CapturePoll, capture);
    GD_Connect(capture->prompt_window, "closed", CaptureClosed, capture);
    P_SetJoystickEvents(1);
}

void CaptureMeasure(Widget *widget) {
    widget->w = capture_width;
    widget->h = 1;
}

void CaptureDraw(Widget *widget) {
    const auto *capture = static_cast<ButtonCapture *>(widget);
    char text[capture_width + 1];
    const int value = *capture->variable;
    if (value < 0) {
        GD_FormatText(text, sizeof text, "(none)");
    } else {
        GD_FormatText(text, sizeof text, "BUTTON #%i", SU_PhysicalButton(value) + 1);
    }
    SU_DrawCaptureText(widget, text, capture_width);
}

int CaptureKey(Widget *widget, int key) {
    auto *capture = static_cast<ButtonCapture *>(widget);
    return SU_CaptureFieldKey(capture, key, capture->variable, -1, StartCapture);
}

int CaptureMouse(Widget *widget, int, int, int code) {
    return SU_CaptureFieldClick(static_cast<ButtonCapture *>(widget), code, StartCapture);
}

void CaptureDestroy(Widget *) {}

} // namespace

const WidgetKind su_button_capture_kind = {
    GD_FocusAlways, CaptureMeasure, CaptureDraw, CaptureKey,
    CaptureDestroy, CaptureMouse,   nullptr,     nullptr,
};

ButtonCapture *SU_MakeButtonCapture(int *variable) {
    auto *capture = new ButtonCapture;
    GD_WidgetSetup(capture, &su_button_capture_kind);
    capture->variable = variable;
    return capture;
}

int SU_PhysicalButton(int value) {
    if (value < 0) {
        return -1;
    }
    if (value < SU_VIRTUAL_BUTTONS) {
        return joystick_physical_buttons[value];
    }
    return value;
}

void SU_RenumberVirtualButtons() {
    // The new mapping is built apart: slot i may still be read through the
    // old mapping for an action further down the list.
    int mapping[SU_VIRTUAL_BUTTONS];
    // With fire = 1, use = 0 and physical buttons {5, 6}, fire takes slot 0 with button 6 and use
    // takes slot 1 with button 5. Written in place, slot 0 would already hold 6 when use reads it.
    // A slot whose action has no button goes back to its own number.
    for (int i = 0; i < SU_VIRTUAL_BUTTONS; ++i) {
        int *variable = su_virtual_buttons[i];
        if (*variable < 0 || AlwaysRun(variable)) {
            mapping[i] = i;
        } else {
            mapping[i] = SU_PhysicalButton(*variable);
            *variable = i;
        }
    }
    for (int i = 0; i < SU_VIRTUAL_BUTTONS; ++i) {
        joystick_physical_buttons[i] = mapping[i];
    }
}
