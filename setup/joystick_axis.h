// The joystick axis widget: shows how one game axis is taken from the
// controller, and calibrates it.
#pragma once

#include <cstddef>
#include <vector>

#include "glyphdeck/gd_widget.h"
#include "setup/joystick.h"

struct Window;
struct Label;

// Axis variables hold an analogue axis number (0 or more), -1 for none, or
// one of these forms.
constexpr int SU_AXIS_BUTTONS = 0x10000; // bits 0-7 up/left button, 8-15 down/right
constexpr int SU_AXIS_HAT = 0x20000;     // bits 0-7 the hat, 8-15 its direction
constexpr int SU_HAT_HORIZONTAL = 1;
constexpr int SU_HAT_VERTICAL = 2;

// A press is a direction only beyond these positions.
constexpr int SU_UNCENTERED_LIMIT = 6553;
constexpr int SU_DIRECTION_LIMIT = 8192;

enum : int { SU_AXIS_HORIZONTAL = 0, SU_AXIS_VERTICAL = 1 };

using SU_CalibrationDone = void (*)();

struct AxisField : Widget {
    int *axis = nullptr;
    int *invert = nullptr;
    int orientation = SU_AXIS_HORIZONTAL;
    Window *calibration_window = nullptr;
    Label *prompt_label = nullptr;
    SDL_Joystick *joystick = nullptr;
    std::vector<char> uncentered; // one flag per axis of the joystick
    int stage = 0;
    int calibration_button = -1;
    SU_CalibrationDone on_done = nullptr;
    // The variables as they were when the calibration began, for an
    // abort, and whether it finished.
    int axis_before = -1;
    int invert_before = 0;
    int finished = 0;
};

extern const WidgetKind su_axis_field_kind;

AxisField *SU_MakeAxisField(int *axis, int *invert, int orientation);
// Calibrates the widget's axis. With button -1 the user first confirms the
// centre with any button, which becomes the calibration button; on_done
// (optional) runs once the calibration has finished.
void SU_CalibrateAxis(AxisField *field, int button, SU_CalibrationDone on_done);
// The text the widget shows for an axis value, at most size - 1 characters.
void SU_FormatAxis(int value, char *buffer, size_t size);
