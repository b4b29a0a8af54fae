#include "setup/key_capture.h"

#include <string>

#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"
#include "platform/p_keyboard.h"
#include "setup/capture_field.h"
#include "setup/keyboard.h"

namespace {

// The capture in progress; only one can be open, since its message box is
// the top window and takes all input.
struct Capture {
    KeyCapture *widget = nullptr;
    Window *box = nullptr;
    GD_KeyRecord last_key{}; // the last key press, as the back end saw it
};
Capture capture;

// Scan codes the configuration files can hold a key code by.
bool HasScanCode(int code) {
    if (code <= 0) {
        return false;
    }
    for (int scancode = 1; scancode < 128; ++scancode) {
        if (scancode_key_table[scancode] == code) {
            return true;
        }
    }
    return false;
}

// The place of a key in the main typing block: the PC scan codes whose keys
// type a character on a US keyboard, and the key beside left Shift, which
// has a place but no key code.
bool InTypingBlock(int scancode) {
    return (scancode >= 2 && scancode <= 53) || scancode == 57 || scancode == 86;
}

// The lowest scan code of the typing block that stands for a key code; 0
// for none.
int TypingBlockScanCode(int code) {
    for (int scancode = 2; scancode < 128; ++scancode) {
        if (InTypingBlock(scancode) && scancode_key_table[scancode] == code) {
            return scancode;
        }
    }
    return 0;
}

bool ByPosition() {
    return vanilla_keyboard_mapping != 0;
}

// The capture box's text: in a terminal with what a capture there cannot
// take.
std::string BoxText(const char *text) {
    return GD_TermRunning() ? std::string(text) + SU_KEY_TERMINAL_NOTE : std::string(text);
}

void ShowRefusal() {
    for (Widget *entry : capture.box->cells) {
        if (GD_IsWidgetEntry(entry) && entry->widget_kind == &gd_label_kind) {
            GD_Relabel(static_cast<Label *>(entry), BoxText(SU_KEY_REFUSED).c_str());
            return;
        }
    }
}

// Ends the capture with what the key press gives: the key stored, or the
// refusal shown and the capture going on.
void TakeKey(int code) {
    if (code == 0) {
        ShowRefusal();
        return;
    }
    KeyCapture *widget = capture.widget;
    *widget->variable = code;
    if (widget->check_conflicts) {
        GD_Raise(widget, "set");
    }
    GD_DismissWindow(capture.box);
}

// Remembers every key press, so that the listener can take a key by its
// position. A press that raw-key input gives no code never reaches the
// listener: it is taken here.
int RememberKey(const GD_KeyRecord *key, int code, void *) {
    if (key->pressed == 0) {
        return 0;
    }
    capture.last_key = *key;
    if (code != 0) {
        return 0;
    }
    TakeKey(SU_CapturedKeyCode(*key, 0, ByPosition()));
    return 1;
}

int CaptureKey(Window *, int key, void *) {
    if (key == KEY_ESC) {
        return 0; // the box's own "Close" action ends the capture
    }
    // A terminal tells the character, never the key's place.
    if (GD_TermRunning()) {
        TakeKey(SU_TerminalKeyCode(key));
        return 1;
    }
    TakeKey(SU_CapturedKeyCode(capture.last_key, key, ByPosition()));
    return 1;
}

// What a key input shows for its key: by the player's layout where keys
// are stored by position (the toolkit gives no character where it cannot
// tell the layout).
unsigned (*FieldLayout())(int) {
    return ByPosition() ? GD_LayoutCharacter : nullptr;
}

void EndCapture(Widget *, void *) {
    P_ReleaseKeyboard();
    GD_SetRawKeyHook(nullptr, nullptr);
    GD_SetUnicodeInput(1);
    capture = Capture{};
}

void StartCapture(KeyCapture *widget) {
    widget->check_conflicts = SU_CheckConflictsNow();
    Window *box = GD_ShowMessage(nullptr, "%s", BoxText(SU_KEY_PROMPT).c_str());
    capture = Capture{widget, box, GD_KeyRecord{}};
    GD_HookWindowKeys(box, CaptureKey, widget);
    GD_SetUnicodeInput(0);
    GD_SetRawKeyHook(RememberKey, nullptr);
    // Only the keyboard, and never waiting: when another client holds a
    // grab the capture goes on without one. A terminal has no keyboard of
    // its own to grab.
    if (!GD_TermRunning()) {
        P_GrabKeyboard();
    }
    GD_Connect(box, "closed", EndCapture, nullptr);
}

void KeyMeasure(Widget *widget) {
    widget->w = 8;
    widget->h = 1;
}

void KeyDraw(Widget *widget) {
    auto *input = static_cast<KeyCapture *>(widget);
    char text[20];
    SU_KeyFieldText(*input->variable, FieldLayout(), text, sizeof text);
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

int SU_CapturedKeyCode(const GD_KeyRecord &key, int code, int by_position) {
    const int scancode = key.scancode;
    const bool translated = key.translated != 0;
    if (by_position && InTypingBlock(scancode) && !translated) {
        // The key beside left Shift has a place but no key code: refused.
        return scancode_key_table[scancode];
    }
    const bool untranslated = key.symbol >= 128 && !translated;
    if (!untranslated && HasScanCode(code)) {
        return code;
    }
    // By position: the typing block only, and only where the table gives
    // a plain key code. Other keys would land on some special key's code
    // (Num Lock on Pause, for one).
    if (!InTypingBlock(scancode)) {
        return 0;
    }
    const int position_code = scancode_key_table[scancode];
    return position_code >= 1 && position_code <= 127 ? position_code : 0;
}

int SU_TerminalKeyCode(int code) {
    if (code >= 1 && code <= 127) {
        return TypingBlockScanCode(code) != 0 ? code : 0;
    }
    return code >= 128 && code <= 255 && HasScanCode(code) ? code : 0;
}

void SU_KeyFieldText(int code, unsigned (*character_at)(int scancode), char *buffer, size_t size) {
    if (code == 0) {
        GD_CopyText(buffer, "(none)", size);
        return;
    }
    const int scancode = character_at != nullptr ? TypingBlockScanCode(code) : 0;
    unsigned shown = scancode != 0 ? character_at(scancode) : 0;
    // Letters are shown as capitals, as the key names are.
    const bool latin_small = shown >= 0xE0 && shown <= 0xFE && shown != 0xF7;
    if (latin_small && GD_HasGlyph(shown - 0x20)) {
        shown -= 0x20;
    }
    if (shown >= 128 && GD_HasGlyph(shown)) {
        char text[8];
        *UTF8_Put(text, shown) = '\0';
        GD_CopyText(buffer, text, size);
    } else if (shown > 32 && shown < 127) {
        // The toolkit's names of the keys that type these ("MINUS").
        GD_KeyName(shown >= 'A' && shown <= 'Z' ? static_cast<int>(shown) - 'A' + 'a'
                                                : static_cast<int>(shown),
                   buffer, size);
    } else {
        GD_KeyName(code, buffer, size);
    }
}
