#include "setup/joystick_axis.h"

#include <cstdio>
#include <cstdlib>

#include "glyphdeck/glyphdeck.h"
#include "platform/p_joystick.h"
#include "setup/capture_field.h"
#include "setup/joystick.h"

namespace {

constexpr int field_width = 20;

const char *Prompt(const AxisField *field) {
    const bool vertical = field->orientation == SU_AXIS_VERTICAL;
    switch (field->stage) {
    case 1:
        return vertical ? "Push the D-pad or joystick up,\nand press the button."
                        : "Push the D-pad or joystick to the\nleft, and press the button.";
    case 2:
        return vertical ? "Push the D-pad or joystick down,\nand press the button."
                        : "Push the D-pad or joystick to the\nright, and press the button.";
    default:
        return su_centre_prompt;
    }
}

void ShowStage(AxisField *field, int stage) {
    field->stage = stage;
    GD_Relabel(field->prompt_label, Prompt(field));
}

// Axes already off centre when the calibration begins (a throttle, a
// trigger resting at one end) must not be taken for the direction pushed.
void RecordUncentered(AxisField *field) {
    const JoystickOps &ops = P_Joysticks();
    // Just after opening, the positions read 0 until the device is read.
    ops.update();
    const int axes = ops.num_axes(field->joystick);
    field->uncentered.assign(axes > 0 ? static_cast<size_t>(axes) : 0, 0);
    for (int i = 0; i < axes; ++i) {
        const int position = ops.axis(field->joystick, i);
        if (std::abs(position) > SU_UNCENTERED_LIMIT) {
            field->uncentered[static_cast<size_t>(i)] = 1;
            printf("Ignoring uncentered joystick axis #%i: %i\n", i, position);
        }
    }
    fflush(stdout);
}

// A held button other than the calibration button (and `except`), lowest
// first; -1 if none. Only numbers that fit the axis encoding count.
int HeldButton(const AxisField *field, int except) {
    const JoystickOps &ops = P_Joysticks();
    const int buttons = ops.num_buttons(field->joystick);
    for (int i = 0; i < buttons && i <= 0xff; ++i) {
        if (i != field->calibration_button && i != except && ops.button(field->joystick, i)) {
            return i;
        }
    }
    return -1;
}

// Stage 1: the direction held is up or left. Gives 1 when the axis is
// complete, 0 when a second button is still needed, -1 when nothing held
// could be recognised.
int TakeFirstDirection(AxisField *field) {
    const JoystickOps &ops = P_Joysticks();
    const int axes = ops.num_axes(field->joystick);
    int best = -1;
    int best_position = 0;
    for (int i = 0; i < axes; ++i) {
        if (static_cast<size_t>(i) < field->uncentered.size() &&
            field->uncentered[static_cast<size_t>(i)]) {
            continue;
        }
        const int position = ops.axis(field->joystick, i);
        if (best < 0 || std::abs(position) > std::abs(best_position)) {
            best = i;
            best_position = position;
        }
    }
    if (best >= 0 && std::abs(best_position) > SU_DIRECTION_LIMIT) {
        *field->axis = best;
        *field->invert = best_position > 0 ? 1 : 0;
        return 1;
    }

    const int button = HeldButton(field, -1);
    if (button >= 0) {
        *field->axis = SU_AXIS_BUTTONS | button;
        *field->invert = 0;
        return 0;
    }

    const int hats = ops.num_hats(field->joystick);
    for (int i = 0; i < hats && i <= 0xff; ++i) {
        switch (ops.hat(field->joystick, i)) {
        case SDL_HAT_UP:
        case SDL_HAT_DOWN:
            *field->axis = SU_AXIS_HAT | (SU_HAT_VERTICAL << 8) | i;
            *field->invert = ops.hat(field->joystick, i) == SDL_HAT_DOWN ? 1 : 0;
            return 1;
        case SDL_HAT_LEFT:
        case SDL_HAT_RIGHT:
            *field->axis = SU_AXIS_HAT | (SU_HAT_HORIZONTAL << 8) | i;
            *field->invert = ops.hat(field->joystick, i) == SDL_HAT_RIGHT ? 1 : 0;
            return 1;
        default:
            break; // centred or diagonal
        }
    }
    return -1;
}

// Stage 2: the button held for down or right completes a two-button axis.
// The button already given for up or left does not count: an axis made of
// one button twice could not be used.
bool TakeSecondButton(AxisField *field) {
    const int button = HeldButton(field, *field->axis & 0xff);
    if (button < 0) {
        return false;
    }
    *field->axis = (*field->axis & ~0xff00) | (button << 8);
    return true;
}

void Finish(AxisField *field) {
    field->finished = 1;
    const SU_CalibrationDone done = field->on_done;
    GD_DismissWindow(field->calibration_window);
    if (done != nullptr) {
        done();
    }
}

// A button press during the calibration: 1 when it was taken, 0 when it
// was not the calibration button of the chosen controller (or nothing held
// could be recognised).
int CalibrationPress(AxisField *field, int which, int button) {
    if (field->stage == 0) {
        // Only the open controller sends presses; another one's would be
        // read through the wrong handle.
        if (which != joystick_index) {
            return 0;
        }
        joystick_index = which;
        field->calibration_button = button;
        RecordUncentered(field);
        ShowStage(field, 1);
        return 1;
    }
    if (which != joystick_index || button != field->calibration_button) {
        return 0;
    }
    if (field->stage == 1) {
        const int found = TakeFirstDirection(field);
        if (found < 0) {
            return 0;
        }
        if (found == 0) {
            ShowStage(field, 2);
            return 1;
        }
    } else if (!TakeSecondButton(field)) {
        return 0;
    }
    Finish(field);
    return 1;
}

int CalibrationPoll(void *data) {
    auto *field = static_cast<AxisField *>(data);
    int which = 0;
    int button = 0;
    while (P_Joysticks().next_press(&which, &button)) {
        if (CalibrationPress(field, which, button)) {
            return 1;
        }
    }
    return 0;
}

// The calibration window's "closed", whichever way it closes. An abort
// keeps the axis as it was before: half of a two-button axis would put
// the other direction on button 0.
void CalibrationClosed(Widget *, void *data) {
    auto *field = static_cast<AxisField *>(data);
    if (!field->finished) {
        *field->axis = field->axis_before;
        *field->invert = field->invert_before;
    }
    field->uncentered.clear();
    field->uncentered.shrink_to_fit();
    SU_CloseChosenJoystick(field->joystick);
    field->joystick = nullptr;
    GD_SetInputPoll(nullptr, nullptr);
    field->calibration_window = nullptr;
    field->prompt_label = nullptr;
}

void AxisMeasure(Widget *widget) {
    widget->w = field_width;
    widget->h = 1;
}

void AxisDraw(Widget *widget) {
    const auto *field = static_cast<AxisField *>(widget);
    char text[field_width + 1];
    SU_FormatAxis(*field->axis, text, sizeof text);
    SU_DrawCaptureText(widget, text, field_width);
}

// Enter and a click calibrate from the start, the centre first.
void StartCalibration(AxisField *field) {
    SU_CalibrateAxis(field, -1, nullptr);
}

int AxisKey(Widget *widget, int key) {
    auto *field = static_cast<AxisField *>(widget);
    return SU_CaptureFieldKey(field, key, field->axis, -1, StartCalibration);
}

int AxisMouse(Widget *widget, int, int, int code) {
    return SU_CaptureFieldClick(static_cast<AxisField *>(widget), code, StartCalibration);
}

void AxisDestroy(Widget *) {}

} // namespace

const WidgetKind su_axis_field_kind = {
    GD_FocusAlways, AxisMeasure, AxisDraw, AxisKey, AxisDestroy, AxisMouse, nullptr, nullptr,
};

AxisField *SU_MakeAxisField(int *axis, int *invert, int orientation) {
    auto *field = new AxisField;
    GD_WidgetSetup(field, &su_axis_field_kind);
    field->axis = axis;
    field->invert = invert;
    field->orientation = orientation;
    return field;
}

void SU_FormatAxis(int value, char *buffer, size_t size) {
    if (value < 0) {
        GD_FormatText(buffer, size, "(none)");
    } else if (value & SU_AXIS_BUTTONS) {
        GD_FormatText(buffer, size, "BUTTONS #%i+#%i", value & 0xff, (value >> 8) & 0xff);
    } else if (value & SU_AXIS_HAT) {
        GD_FormatText(buffer, size, "HAT #%i (%s)", value & 0xff,
                      ((value >> 8) & 0xff) == SU_HAT_HORIZONTAL ? "horizontal" : "vertical");
    } else {
        GD_FormatText(buffer, size, "AXIS #%i", value);
    }
}

void SU_CalibrateAxis(AxisField *field, int button, SU_CalibrationDone on_done) {
    if (field->calibration_window != nullptr) {
        return; // already calibrating
    }
    SDL_Joystick *joystick = SU_OpenChosenJoystick();
    if (joystick == nullptr) {
        return;
    }
    field->joystick = joystick;
    field->axis_before = *field->axis;
    field->invert_before = *field->invert;
    field->finished = 0;
    P_SetJoystickEvents(1);

    field->prompt_label = GD_MakeLabel(su_centre_prompt);
    Window *window = SU_OpenCalibrationWindow(field->prompt_label);
    field->calibration_window = window;
    GD_AlignWidget(window, ALIGN_CENTRE);

    if (button < 0) {
        field->stage = 0;
        field->calibration_button = -1;
    } else {
        field->stage = 1;
        field->calibration_button = button;
        RecordUncentered(field);
    }
    ShowStage(field, field->stage);
    GD_Connect(window, "closed", CalibrationClosed, field);
    GD_SetInputPoll(CalibrationPoll, field);
    field->on_done = on_done;
}
