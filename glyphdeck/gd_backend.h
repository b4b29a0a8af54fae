// The back end of the toolkit: what shows the cell screen and delivers input,
// behind one table of operations, so that the layers above work the same in
// an SDL window, in a terminal and in tests. Nothing of any back end's own
// libraries appears here.
#pragma once

#include <cstdint>

// What the wait can watch beside the back end's own input: a descriptor on
// POSIX systems, a handle on Windows.
#if defined(_WIN32)
using GD_WaitObject = void *;
#else
using GD_WaitObject = int;
#endif

// Modifier bits of GD_KeyRecord and of the modifier state: bit n is the
// modifier of index n (GD_SHIFT_KEYS, GD_CTRL_KEYS, GD_ALT_KEYS).
constexpr uint32_t GD_MOD_SHIFT = 1u << 0;
constexpr uint32_t GD_MOD_CTRL = 1u << 1;
constexpr uint32_t GD_MOD_ALT = 1u << 2;

// One key as the back end saw it, before the toolkit's translation: what the
// key capture needs to take a key by its position or its symbol.
struct GD_KeyRecord {
    // The back end's symbol of the key. A key that types a character gives
    // that character's code point (an unshifted letter in lower case where
    // the back end sees keys, the character typed where it sees only text);
    // other keys give a number of the back end's own.
    int32_t symbol;
    // The key's position as a PC keyboard (set 1) scan code, or 0 where the
    // back end cannot know it (a terminal sees characters, not keys).
    int32_t scancode;
    uint32_t modifiers; // GD_MOD_ bits held with the key
    // 1 when the key's code came from the toolkit's own table of special
    // keys, 0 when the symbol was only passed on.
    uint8_t translated;
    uint8_t pressed; // 1 for a press (or a repeat), 0 for a release
};

enum class GD_EventType : uint8_t {
    None,   // nothing to report (an event of no meaning to the toolkit)
    Key,    // a key press or release: code and key
    Click,  // a mouse button press: code, x, y
    Motion, // the pointer moved to another cell: x, y
    Quit,   // the window's close box, or the terminal went away
    Redraw, // what is shown was lost: the next present must be whole
};

struct GD_InputEvent {
    GD_EventType type;
    // Key: the key code in the toolkit's numbering (gd_keys.h) as the current
    // text input mode translates it, 0 for a key without one and for a
    // release. Click: GD_CLICK_LEFT and the other mouse codes.
    int32_t code;
    int32_t x, y; // Click, Motion: the pointer's cell (may lie off the screen)
    GD_KeyRecord key;
};

// One present: the whole cell screen, the area of it that may have changed,
// and what the back end needs to show it.
struct GD_Frame {
    const uint8_t *cells;         // GD_COLUMNS x GD_ROWS cells of character, attribute
    int left, top, right, bottom; // area to bring up to date, in cells
    // 1 while blinking characters are hidden (the toolkit's blink phase).
    int blink_hidden;
    // The cell the text cursor rests on after the present (screen readers
    // follow it), or -1, -1 for none.
    int cursor_x, cursor_y;
    // The row the user is working on, which a view shorter than the screen
    // keeps in sight; -1 when there is none.
    int focus_row;
};

// A watched object for the wait; ready is set by the wait.
struct GD_Watched {
    GD_WaitObject object;
    int ready; // out: 1 readable (or an error to read), -1 closed, 0 neither
};

// What the wait ended for.
enum : int {
    GD_WAIT_TIMEOUT = 0, // the time-out passed (or a signal came)
    GD_WAIT_INPUT = 1,   // the back end has an event waiting
    GD_WAIT_WATCHED = 2, // a watched object is ready (may be ORed with input)
};

struct GD_Backend {
    const char *name;
    // 1 on success; the back end then shows an empty screen and takes input.
    int (*start)();
    // Gives back everything start took; safe to call when not started.
    void (*stop)();
    // Brings what is shown up to date with the frame's area.
    void (*present)(const GD_Frame *frame);
    // Takes the next event into *event: 1, or 0 when none is waiting.
    int (*next_event)(GD_InputEvent *event);
    // Blocks until an event is waiting, one of the watched objects is ready,
    // or timeout_ms milliseconds have passed (below 0: no limit). Returns the
    // GD_WAIT_ bits of what ended it. It may return GD_WAIT_TIMEOUT early
    // (a signal, a polling slice): the caller keeps its own deadline.
    int (*wait)(GD_Watched *watched, int count, int timeout_ms);
    void (*set_title)(const char *title);
    // The GD_MOD_ bits held now (as far as the back end can know).
    uint32_t (*modifiers)();
    // 1: keys translate to typed characters (the default); 0: to raw keys.
    void (*set_text_input)(int on);
    // Opens the address in a browser: 1 when handed to one, 0 when the back
    // end cannot reach one (the caller then shows the address instead).
    int (*open_address)(const char *address);
    // The pointer's cell now (may lie off the screen).
    void (*pointer)(int *x, int *y);
    // The back end's millisecond clock, which its own waits and time stamps
    // follow: blinking and the waits' deadlines are measured on it.
    uint32_t (*clock)();
    // The character the key at PC scan code `scancode` types without a
    // modifier in the keyboard layout in use (a Unicode code point), or 0:
    // no character there, or a back end that cannot know places.
    unsigned (*layout_character)(int scancode);
    // Why the last start failed, in one line, or null (also for a back end
    // with nothing to say beyond the failure itself). May be null.
    const char *(*start_failure)();
    // Whether a start here would find what the back end needs, without
    // starting it: for a hint after another back end failed. May be null.
    int (*could_start)();
};
