// The joystick button input: shows and captures the controller button of
// one game action.
#pragma once

#include "glyphdeck/gd_widget.h"
#include "setup/joystick.h"

struct Window;

// Game actions store a virtual button 0 to 10 (its physical button is
// joystick_physical_buttons of that number), -1 for none, or a physical
// button number of 11 or more. These are the actions of the virtual
// buttons 0 to 10, in order.
constexpr int SU_VIRTUAL_BUTTONS = 11;
extern int *const su_virtual_buttons[SU_VIRTUAL_BUTTONS];
// "joyb_speed" at this value or more means always run, not a button.
constexpr int SU_ALWAYS_RUN = 20;

struct ButtonCapture : Widget {
    int *variable = nullptr; // one of su_virtual_buttons
    Window *prompt_window = nullptr;
    int check_conflicts = 1;
    SDL_Joystick *joystick = nullptr; // open while capturing
};

extern const WidgetKind su_button_capture_kind;

ButtonCapture *SU_MakeButtonCapture(int *variable);
// The physical button of an action's value: through the mapping for 0 to
// 10, the value itself above; -1 for none.
int SU_PhysicalButton(int value);
// Gives every action that has a button the virtual button of its own
// position, keeping the physical buttons; "joyb_speed" at 20 or more
// (always run) is left alone.
void SU_RenumberVirtualButtons();
