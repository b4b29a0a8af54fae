// The names of the key and click codes, for comparing the two headers that
// define them.
#pragma once

// Expands to X(name) for each code in turn, with no separators, so the macro passed as X must
// supply its own. GD_KEY_ENTRY, for example, turns X(KEY_F1) into {"KEY_F1", 187}, with a trailing
// comma. No header is included here: the values come from whichever key header the including file
// chose, which lets one list yield two tables. Both tables take their order from this list, so
// they can be compared as whole vectors, and a difference shows up beside its name. A name must
// exist in both headers to compile, and a code left out here is not compared.
#define GD_KEY_LIST(X)                                                                             \
    X(KEY_TAB)                                                                                     \
    X(KEY_ENTER)                                                                                   \
    X(KEY_ESC)                                                                                     \
    X(KEY_SPACE)                                                                                   \
    X(KEY_MINUS)                                                                                   \
    X(KEY_EQUALS)                                                                                  \
    X(KEY_BKSP)                                                                                    \
    X(KEY_CTRL)                                                                                    \
    X(KEY_LEFT)                                                                                    \
    X(KEY_UP)                                                                                      \
    X(KEY_RIGHT)                                                                                   \
    X(KEY_DOWN)                                                                                    \
    X(KEY_SHIFT)                                                                                   \
    X(KEY_ALT)                                                                                     \
    X(KEY_CAPS)                                                                                    \
    X(KEY_F1)                                                                                      \
    X(KEY_F2)                                                                                      \
    X(KEY_F3)                                                                                      \
    X(KEY_F4)                                                                                      \
    X(KEY_F5)                                                                                      \
    X(KEY_F6)                                                                                      \
    X(KEY_F7)                                                                                      \
    X(KEY_F8)                                                                                      \
    X(KEY_F9)                                                                                      \
    X(KEY_F10)                                                                                     \
    X(KEY_SCRLCK)                                                                                  \
    X(KEY_HOME)                                                                                    \
    X(KEY_PGUP)                                                                                    \
    X(KEY_END)                                                                                     \
    X(KEY_PGDN)                                                                                    \
    X(KEY_INS)                                                                                     \
    X(KEY_DEL)                                                                                     \
    X(KEY_F11)                                                                                     \
    X(KEY_F12)                                                                                     \
    X(KEY_PRTSC)                                                                                   \
    X(KEY_PAUSE)                                                                                   \
    X(GD_CLICK_LEFT)                                                                               \
    X(GD_CLICK_RIGHT)                                                                              \
    X(GD_CLICK_MIDDLE)                                                                             \
    X(GD_WHEEL_UP)                                                                                 \
    X(GD_WHEEL_DOWN)                                                                               \
    X(GD_MOUSE_FIRST)                                                                              \
    X(GD_MOUSE_LAST)                                                                               \
    X(GD_CHAR_BASE)                                                                                \
    X(GD_SHIFT_KEYS)                                                                               \
    X(GD_CTRL_KEYS)                                                                                \
    X(GD_ALT_KEYS)
