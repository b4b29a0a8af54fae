// The key input: shows one key variable and captures a new key for it.
#pragma once

#include <cstdint>

#include "glyphdeck/gd_widget.h"

struct KeyCapture : Widget {
    int32_t *variable = nullptr; // key code, 0 for no key; owned by the caller
    int32_t check_conflicts = 0; // set at every capture: 1 unless Shift was held
};

extern const WidgetKind su_key_capture_kind;

// The texts of the capture's message box.
inline constexpr const char *SU_KEY_PROMPT = "Press the new key...";
inline constexpr const char *SU_KEY_REFUSED = "That key cannot be bound.\nPress another key...";

// A new key input on the variable. It raises "set" after a capture stored a
// key while check_conflicts was 1.
KeyCapture *SU_MakeKeyCapture(int32_t *variable);

// The key code a capture stores for a key press, given the SDL key symbol
// and hardware key code of the press, the code the toolkit's raw-key input
// made of it, and whether the display's key codes are the PC scan codes
// plus 8. Keys the configuration files can hold keep their code; a key
// that raw-key input does not translate, or whose code no scan code stands
// for, is taken by its position in the typing block. 0: the key cannot be
// bound.
int SU_CapturedKeyCode(int sym, int hardware_code, int code, int evdev);
