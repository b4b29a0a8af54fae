#include "setup/mouse_capture.h"

#include "glyphdeck/glyphdeck.h"
#include "setup/capture_field.h"

namespace {

int CaptureClick(Window *box, int, int, int code, void *data) {
    auto *widget = static_cast<MouseCapture *>(data);
    *widget->variable = code - GD_MOUSE_FIRST;
    if (widget->check_conflicts)
        GD_Raise(widget, "set");
    GD_DismissWindow(box);
    return 1;
}

void StartCapture(MouseCapture *widget) {
    widget->check_conflicts = SU_CheckConflictsNow();
    Window *box = GD_ShowMessage(nullptr, "%s", SU_MOUSE_PROMPT);
    GD_HookWindowClicks(box, CaptureClick, widget);
}

int TextWidth(const MouseCapture *input) {
    char text[20];
    SU_MouseButtonName(*input->variable, text, sizeof text);
    const int n = UTF8_Count(text);
    return n > 8 ? n : 8;
}

void MouseMeasure(Widget *widget) {
    widget->w = TextWidth(static_cast<MouseCapture *>(widget));
    widget->h = 1;
}

void MouseDraw(Widget *widget) {
    auto *input = static_cast<MouseCapture *>(widget);
    char text[20];
    SU_MouseButtonName(*input->variable, text, sizeof text);
    SU_DrawCaptureText(widget, text, 8);
}

int MouseKey(Widget *widget, int key) {
    auto *input = static_cast<MouseCapture *>(widget);
    return SU_CaptureFieldKey(input, key, input->variable, -1, StartCapture);
}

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

void SU_MouseButtonName(int button, char *buffer, int size) {
    const size_t n = static_cast<size_t>(size);
    if (button < 0)
        GD_CopyText(buffer, "(none)", n);
    else if (button == 0)
        GD_CopyText(buffer, "LEFT", n);
    else if (button == 1)
        GD_CopyText(buffer, "RIGHT", n);
    else if (button == 2)
        GD_CopyText(buffer, "MID", n);
    else
        GD_FormatText(buffer, n, "BUTTON #%i", button + 1);
}
