#include "setup/key_capture.h"

#include <SDL.h>

#include <cstring>

#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"
#include "platform/p_keyboard.h"
#include "setup/capture_field.h"

namespace {

// The capture in progress; only one can be open, since its message box is
// the top window and takes all input.
struct Capture {
    KeyCapture *widget = nullptr;
    Window *box = nullptr;
    int last_sym = 0;
    int last_hardware_code = 0;
    int evdev = 0;
};
Capture capture;

// Scan codes the configuration files can hold a key code by.
bool HasScanCode(int code) {
    if (code <= 0)
        return false;
    for (int scancode = 1; scancode < 128; ++scancode) {
        if (scancode_key_table[scancode] == code)
            return true;
    }
    return false;
}

// Remembers the SDL event of every key press, so that the listener can
// take a key by its position when its code would not survive saving.
int RememberKey(SDL_Event *event, void *) {
    if (event->type == SDL_KEYDOWN) {
        int sym;
        static_assert(sizeof(sym) == sizeof(event->key.keysym.sym));
        std::memcpy(&sym, &event->key.keysym.sym, sizeof sym);
        capture.last_sym = sym;
        capture.last_hardware_code = event->key.keysym.scancode;
    }
    return 0;
}

void ShowRefusal() {
    for (Widget *entry : capture.box->cells) {
        if (GD_IsWidgetEntry(entry) && entry->widget_kind == &gd_label_kind) {
            GD_Relabel(static_cast<Label *>(entry), SU_KEY_REFUSED);
            return;
        }
    }
}

int CaptureKey(Window *box, int key, void *data) {
    if (key == KEY_ESC)
        return 0; // the box's own "Close" action ends the capture
    auto *widget = static_cast<KeyCapture *>(data);
    const int code =
        SU_CapturedKeyCode(capture.last_sym, capture.last_hardware_code, key, capture.evdev);
    if (code == 0) {
        ShowRefusal();
        return 1;
    }
    *widget->variable = code;
    if (widget->check_conflicts)
        GD_Raise(widget, "set");
    GD_DismissWindow(box);
    return 1;
}

void EndCapture(Widget *, void *) {
    P_ReleaseKeyboard();
    GD_SetRawEventHook(nullptr, nullptr);
    GD_SetUnicodeInput(1);
    capture = Capture{};
}

void StartCapture(KeyCapture *widget) {
    widget->check_conflicts = SU_CheckConflictsNow();
    Window *box = GD_ShowMessage(nullptr, "%s", SU_KEY_PROMPT);
    capture = Capture{widget, box, 0, 0, P_KeyCodesArePcScanCodes()};
    GD_HookWindowKeys(box, CaptureKey, widget);
    GD_SetUnicodeInput(0);
    GD_SetRawEventHook(RememberKey, nullptr);
    // Only the keyboard, and never waiting: when another client holds a
    // grab the capture goes on without one.
    P_GrabKeyboard();
    GD_Connect(box, "closed", EndCapture, nullptr);
}

void KeyMeasure(Widget *widget) {
    widget->w = 8;
    widget->h = 1;
}

void KeyDraw(Widget *widget) {
    auto *input = static_cast<KeyCapture *>(widget);
    char text[20];
    if (*input->variable == 0)
        GD_CopyText(text, "(none)", sizeof text);
    else
        GD_KeyName(*input->variable, text, sizeof text);
    SU_DrawCaptureText(widget, text, 8);
}

int KeyKey(Widget *widget, int key) {
    auto *input = static_cast<KeyCapture *>(widget);
    return SU_CaptureFieldKey(input, key, input->variable, 0, StartCapture);
}

void KeyDestroy(Widget *) {}

int KeyMouse(Widget *widget, int, int, int code) {
    return SU_CaptureFieldClick(static_cast<KeyCapture *>(widget), code, StartCapture);
}

} // namespace

const WidgetKind su_key_capture_kind = {
    GD_FocusAlways, KeyMeasure, KeyDraw, KeyKey, KeyDestroy, KeyMouse, nullptr, nullptr,
};

KeyCapture *SU_MakeKeyCapture(int32_t *variable) {
    auto *input = new KeyCapture;
    GD_WidgetSetup(input, &su_key_capture_kind);
    input->variable = variable;
    return input;
}

int SU_CapturedKeyCode(int sym, int hardware_code, int code, int evdev) {
    const bool untranslated = sym >= 128 && !GD_RawKeyIsTranslated(sym);
    if (!untranslated && HasScanCode(code))
        return code;
    // By position: the typing block only, and only where the table gives
    // a plain key code. Other keys would land on some special key's code
    // (Num Lock on Pause, for one).
    if (!evdev)
        return 0;
    const int scancode = hardware_code - 8;
    const bool typing_block = (scancode >= 2 && scancode <= 53) || scancode == 86;
    if (!typing_block)
        return 0;
    const int position_code = scancode_key_table[scancode];
    return position_code >= 1 && position_code <= 127 ? position_code : 0;
}
