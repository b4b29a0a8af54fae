/*
 * Implements the mouse button input as a widget kind. Keys and clicks on the field go to the
 * shared capture field code together with StartCapture, which opens a prompt box. A click on that
 * box reaches CaptureClick, which stores the button, raises "set" if conflicts are to be checked,
 * and closes the box.
 */
#include "setup/mouse_capture.h"

#include "glyphdeck/glyphdeck.h"
#include "setup/capture_field.h"

namespace {

// The button is stored before "set" is raised, because the handler compares the other variables
// with the new value. Codes count from GD_MOUSE_FIRST, so that code itself stores 0.
int CaptureClick(Window *box, int, int, int code, void *data) {
    auto *widget = static_cast<MouseCapture *>(data);
    *widget->variable = code - GD_MOUSE_FIRST;
    if (widget->check_conflicts) {
        GD_Raise(widget, "set");
    }
    GD_DismissWindow(box);
    return 1;
}

void StartCapture(MouseCapture *widget) {
    // Decided when the prompt opens and kept in the widget, so that CaptureClick can use it later.
    widget->check_conflicts = SU_CheckConflictsNow();
    Window *box = GD_ShowMessage(nullptr, "%s", SU_MOUSE_PROMPT);
    // The box holds a bare pointer to the widget, which must therefore outlive it.
    GD_HookWindowClicks(box, CaptureClick, widget);
}

int NameWidth(int button) {
    // "BUTTON #" takes 8 bytes, a number of ten digits 10 and the end 1, so 20 are enough.
    char text[20];
    SU_MouseButtonName(button, text, sizeof text);
    return UTF8_Count(text);
}

// As wide from the start as the longest name a capture can give (that of
// the highest button), so that the column does not move when a button is
// captured; a value from a file beyond it is drawn whole.
int FieldWidth(const MouseCapture *input) {
    const int widest = NameWidth(GD_MOUSE_LAST - GD_MOUSE_FIRST);
    const int n = NameWidth(*input->variable);
    return n > widest ? n : widest;
}

void MouseMeasure(Widget *widget) {
    widget->w = FieldWidth(static_cast<MouseCapture *>(widget));
    widget->h = 1;
}

void MouseDraw(Widget *widget) {
    auto *input = static_cast<MouseCapture *>(widget);
    char text[20];
    SU_MouseButtonName(*input->variable, text, sizeof text);
    SU_DrawCaptureText(widget, text, FieldWidth(input));
}

int MouseKey(Widget *widget, int key) {
    auto *input = static_cast<MouseCapture *>(widget);
    return SU_CaptureFieldKey(input, key, input->variable, -1, StartCapture);
}

// Nothing to free, as the variable belongs to the caller.
void MouseDestroy(Widget *) {}

int MouseClick(Widget *widget, int, int, int code) {
    return SU_CaptureFieldClick(static_cast<MouseCapture *>(widget), code, StartCapture);
}

} // namespace

const WidgetKind su_mouse_capture_kind = {
    GD_FocusAlways, MouseMeasure, MouseDraw, MouseKey, MouseDestroy, MouseClick, nullptr, nullptr,
};

MouseCapture *SU_MakeMouseCapture(int32_t *variable) {
    auto *input = new MouseCapture;
    GD_WidgetSetup(input, &su_mouse_capture_kind);
    input->variable = variable;
    return input;
}

// Numbers count from 0 but are shown from 1, so 3 reads "BUTTON #4". Every negative value reads
// "(none)", not just -1.
void SU_MouseButtonName(int button, char *buffer, int size) {
    const size_t n = static_cast<size_t>(size);
    if (button < 0) {
        GD_CopyText(buffer, "(none)", n);
    } else if (button == 0) {
        GD_CopyText(buffer, "LEFT", n);
    } else if (button == 1) {
        GD_CopyText(buffer, "RIGHT", n);
    } else if (button == 2) {
        GD_CopyText(buffer, "MID", n);
    } else {
        GD_FormatText(buffer, n, "BUTTON #%i", button + 1);
    }
}
