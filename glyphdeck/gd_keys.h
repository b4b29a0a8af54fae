// The toolkit's key and click codes: one numbering for keys, mouse buttons
// and typed characters, shared with the configuration's key variables. No
// back end's headers are needed to use it.
#pragma once

// Special keys: mostly 128 plus the PC scan code.
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_MINUS = 45;
constexpr int KEY_EQUALS = 61;
constexpr int KEY_BKSP = 127;
constexpr int KEY_CTRL = 157;
constexpr int KEY_LEFT = 172;
constexpr int KEY_UP = 173;
constexpr int KEY_RIGHT = 174;
constexpr int KEY_DOWN = 175;
constexpr int KEY_SHIFT = 182;
constexpr int KEY_ALT = 184;
constexpr int KEY_CAPS = 186;
constexpr int KEY_F1 = 187;
constexpr int KEY_F2 = 188;
constexpr int KEY_F3 = 189;
constexpr int KEY_F4 = 190;
constexpr int KEY_F5 = 191;
constexpr int KEY_F6 = 192;
constexpr int KEY_F7 = 193;
constexpr int KEY_F8 = 194;
constexpr int KEY_F9 = 195;
constexpr int KEY_F10 = 196;
constexpr int KEY_SCRLCK = 198;
constexpr int KEY_HOME = 199;
constexpr int KEY_PGUP = 201;
constexpr int KEY_END = 207;
constexpr int KEY_PGDN = 209;
constexpr int KEY_INS = 210;
constexpr int KEY_DEL = 211;
constexpr int KEY_F11 = 215;
constexpr int KEY_F12 = 216;
constexpr int KEY_PRTSC = 217;
constexpr int KEY_PAUSE = 255;

// Mouse buttons; 256-271 are reserved for them.
constexpr int GD_CLICK_LEFT = 256;
constexpr int GD_CLICK_RIGHT = 257;
constexpr int GD_CLICK_MIDDLE = 258;
constexpr int GD_WHEEL_UP = 259;
constexpr int GD_WHEEL_DOWN = 260;
constexpr int GD_MOUSE_FIRST = 256;
constexpr int GD_MOUSE_LAST = 271;

// Typed characters beyond ASCII: code point + 384, so 512 is code point 128.
constexpr int GD_CHAR_BASE = 512;

// Modifier indices, as GD_ModifierHeld takes them.
constexpr int GD_SHIFT_KEYS = 0;
constexpr int GD_CTRL_KEYS = 1;
constexpr int GD_ALT_KEYS = 2;
