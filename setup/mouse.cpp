/*
 * Holds the mouse settings, binds them to their config names and builds the two windows that edit
 * them. The inputs work on the variables through pointers, so the pages have no values of their
 * own to copy back. Button rows of both windows go through SU_AddMouseButtonRow, which connects
 * the capture input to the rule that takes a newly captured button away from the other actions.
 */
#include "setup/mouse.h"

#include "common/d_game.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "glyphdeck/glyphdeck.h"
#include "launch/launch.h"
#include "setup/mouse_capture.h"

int use_mouse = 1;
int novert = 0;
int grabmouse = 1;
int mouse_sensitivity = 5;
int mouse_threshold = 10;
float mouse_acceleration = 2.0f;

namespace {

// The actions that compete for a button. One left out of this list would keep its button when
// another row captures the same one. Jump is listed for every game, also where OpenMoreButtons
// shows no row for it.
int *const mouse_buttons[] = {
    &mouseb_fire,     &mouseb_strafe, &mouseb_forward, &mouseb_strafeleft, &mouseb_straferight,
    &mouseb_backward, &mouseb_use,    &mouseb_jump,    &mouseb_prevweapon, &mouseb_nextweapon,
};

void OpenMoreButtons(Widget *, void *) {
    Window *window = GD_OpenWindow("Additional mouse buttons");
    GD_SetHelpPage(window, SU_HelpAddress("setup-mouse"));
    Table *table = GD_MakeTable(2);
    GD_FixColumnWidths(table, 24, 5);
    SU_AddMouseButtonRow(table, "Move backward", &mouseb_backward);
    SU_AddMouseButtonRow(table, "Use", &mouseb_use);
    SU_AddMouseButtonRow(table, "Strafe left", &mouseb_strafeleft);
    SU_AddMouseButtonRow(table, "Strafe right", &mouseb_straferight);
    if (current_family == tamsk || current_family == orvene) {
        SU_AddMouseButtonRow(table, "Jump", &mouseb_jump);
    }
    SU_AddMouseButtonRow(table, "Previous weapon", &mouseb_prevweapon);
    SU_AddMouseButtonRow(table, "Next weapon", &mouseb_nextweapon);
    GD_Append(window, table);
}

} // namespace

void SU_AttachMouseSettings() {
    M_AttachIntVariable("use_mouse", &use_mouse);
    M_AttachIntVariable("novert", &novert);
    M_AttachIntVariable("grabmouse", &grabmouse);
    M_AttachIntVariable("mouse_sensitivity", &mouse_sensitivity);
    M_AttachIntVariable("mouse_threshold", &mouse_threshold);
    M_AttachFloatVariable("mouse_acceleration", &mouse_acceleration);
}

// The variable goes to the input and again to the callback, which needs it to know which action
// keeps the button.
void SU_AddMouseButtonRow(Table *table, const char *label, int *variable) {
    MouseCapture *input = SU_MakeMouseCapture(variable);
    GD_AppendAll(table, GD_MakeLabel(label), input);
    GD_Connect(input, "set", SU_ClearDuplicateMouseButtons, variable);
}

// Runs after the capture has stored the new button. With fire on 0 and use on 2, capturing button
// 0 for use makes mouseb_use 0; the loop then finds mouseb_fire equal and sets it to -1. The
// pointer test keeps mouseb_use itself from being cleared.
void SU_ClearDuplicateMouseButtons(Widget *, void *data) {
    const int *variable = static_cast<int *>(data);
    for (int *button : mouse_buttons) {
        if (button != variable && *button == *variable) {
            *button = -1;
        }
    }
}

void SU_OpenMousePage(const char *executable) {
    Window *window = GD_OpenWindow("Mouse configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-mouse"));
    GD_ChangeColumnCount(window, 2);

    // novert says the opposite of its label, hence the inverted box.
    GD_AppendAll(window, GD_MakeCheckBox("Enable mouse", &use_mouse), GD_SPAN_RIGHT,
                 GD_MakeInvertedCheckBox("Allow vertical mouse movement", &novert), GD_SPAN_RIGHT,
                 GD_MakeCheckBox("Grab mouse in windowed mode", &grabmouse), GD_SPAN_RIGHT,
                 GD_MakeCheckBox("Double click acts as \"use\"", &dclick_use), GD_SPAN_RIGHT);

    GD_Append(window, GD_MakeSeparator("Mouse motion"));
    GD_AppendAll(window, GD_MakeLabel("Speed"), GD_MakeIntSpinner(&mouse_sensitivity, 1, 256),
                 GD_MakeLabel("Acceleration"), GD_MakeFloatSpinner(&mouse_acceleration, 1.0f, 5.0f),
                 GD_MakeLabel("Acceleration threshold"),
                 GD_MakeIntSpinner(&mouse_threshold, 0, 32));

    GD_Append(window, GD_MakeSeparator("Buttons"));
    SU_AddMouseButtonRow(window, "Fire/Attack", &mouseb_fire);
    SU_AddMouseButtonRow(window, "Move forward", &mouseb_forward);
    SU_AddMouseButtonRow(window, "Strafe on", &mouseb_strafe);
    // The button takes one cell; the empty one completes the row of two.
    GD_AppendAll(window, GD_MakeCallbackButton("More controls...", OpenMoreButtons, nullptr),
                 GD_EMPTY_CELL);

    GD_PutAction(window, 1, EX_NewTestAction(executable));
}
