// The key input: shows one key variable and captures a new key for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glyphdeck/gd_backend.h"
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

// The key code a capture stores for a key press, given the press as the
// back end saw it (its symbol, whether raw-key input translated it, its
// place as a PC scan code or 0 where the back end cannot know it), the code
// the toolkit's raw-key input made of it, and whether keys are stored by
// their position ("vanilla_keyboard_mapping" 1). By position, a key of the main typing block is
// stored as the key at that place of a US keyboard, whatever the layout prints on it. Otherwise,
// and for the keypad and the special keys, keys the configuration files can
// hold keep their code; a key that raw-key input does not translate, or
// whose code no scan code stands for, is taken by its position in the
// typing block. 0: the key cannot be bound.
int SU_CapturedKeyCode(const GD_KeyRecord &key, int code, int by_position);

// In a terminal, which tells characters but not keys, the capture box says
// under its text what a capture there cannot take.
inline constexpr const char *SU_KEY_TERMINAL_NOTE =
    "\n\nIn a terminal keys are taken by the\ncharacter they type, as on a US keyboard.\n"
    "Modifier keys and key positions need\nthe graphical setup tool.";
// The key code a capture in a terminal stores for the code raw-key input
// made of a key (a character as typed, a letter in lower case, or a special
// key): a character is taken as the key that types it on a US keyboard, and
// refused (0) when no key of the typing block types it, the keypad's own
// characters included; a special key is kept when a scan code stands for it.
int SU_TerminalKeyCode(int code);

// The text a key input shows for a key code, 0 being "(none)". With
// `character_at` (the position rule) a key of the typing block shows the
// character the player's layout prints on the key at its place, which
// `character_at` gives for a PC scan code (0: none); otherwise, and where
// the layout prints none there, the toolkit's name of the key.
void SU_KeyFieldText(int code, unsigned (*character_at)(int scancode), char *buffer, size_t size);
