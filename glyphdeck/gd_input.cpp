/*
 * Takes events from the current back end, one look at a time, and reduces them to single key or
 * click codes for the main loop. Each event taken also sets a flag that GD_InputArrived reads and
 * clears, which is how the loop learns that a repaint is due. The text input mode, the raw key
 * hook and the input poll are state shared by these functions. The string helpers at the end keep
 * their output terminated within the given size.
 */
#include "glyphdeck/gd_input.h"

#include "glyphdeck/gd_video.h"

#include <cstdio>
#include <cstring>

namespace {

struct KeyNameEntry {
    int code;
    const char *name;
};

constexpr KeyNameEntry key_names[] = {
    {KEY_TAB, "TAB"},     {KEY_ENTER, "ENTER"},   {KEY_ESC, "ESC"},     {KEY_SPACE, "SPACE"},
    {KEY_MINUS, "MINUS"}, {KEY_EQUALS, "EQUALS"}, {KEY_BKSP, "BKSP"},   {KEY_CTRL, "CTRL"},
    {KEY_LEFT, "LEFT"},   {KEY_UP, "UP"},         {KEY_RIGHT, "RIGHT"}, {KEY_DOWN, "DOWN"},
    {KEY_SHIFT, "SHIFT"}, {KEY_ALT, "ALT"},       {KEY_CAPS, "CAPS"},   {KEY_F1, "F1"},
    {KEY_F2, "F2"},       {KEY_F3, "F3"},         {KEY_F4, "F4"},       {KEY_F5, "F5"},
    {KEY_F6, "F6"},       {KEY_F7, "F7"},         {KEY_F8, "F8"},       {KEY_F9, "F9"},
    {KEY_F10, "F10"},     {KEY_SCRLCK, "SCRLCK"}, {KEY_HOME, "HOME"},   {KEY_PGUP, "PGUP"},
    {KEY_END, "END"},     {KEY_PGDN, "PGDN"},     {KEY_INS, "INS"},     {KEY_DEL, "DEL"},
    {KEY_F11, "F11"},     {KEY_F12, "F12"},       {KEY_PRTSC, "PRTSC"}, {KEY_PAUSE, "PAUSE"},
};

int unicode_input = 1;
// The back end last told the text input mode.
const GD_Backend *told_backend = nullptr;
int last_cell_x = 0;
int last_cell_y = 0;
GD_RawKeyHook raw_hook = nullptr;
void *raw_hook_data = nullptr;
GD_InputPoll input_poll = nullptr;
void *input_poll_data = nullptr;
// Set by every event taken from the back end, cleared by GD_InputArrived.
bool input_arrived = false;

} // namespace

// Returns a positive code for a key or click, 0 when the pointer entered another cell or a pressed
// key has no code, and -1 when nothing is left. Later events stay queued for the next call.
int GD_NextInput() {
    const GD_Backend *backend = GD_CurrentBackend();
    if (backend == nullptr) {
        return -1;
    }
    // A mode chosen before a back end was current, or under another one, reaches the new one here,
    // before its first event is read.
    if (told_backend != backend) {
        backend->set_text_input(unicode_input);
        told_backend = backend;
    }
    GD_PollInput();
    GD_InputEvent event;
    while (backend->next_event(&event) != 0) {
        input_arrived = true; // whatever it is, what is shown may follow it
        switch (event.type) {
        case GD_EventType::Key:
            // The hook runs before the pressed test, so it sees releases too.
            if (raw_hook != nullptr && raw_hook(&event.key, event.code, raw_hook_data) != 0) {
                break;
            }
            if (event.key.pressed != 0) {
                return event.code;
            }
            break;
        case GD_EventType::Motion:
            // Movement within one cell is dropped, so a waiting caller is not handed a result for
            // every small motion.
            if (event.x != last_cell_x || event.y != last_cell_y) {
                last_cell_x = event.x;
                last_cell_y = event.y;
                return 0;
            }
            break;
        case GD_EventType::Click:
            return event.code;
        case GD_EventType::Quit:
            // A request to quit arrives as Escape, so windows handle it like the key.
            return KEY_ESC;
        case GD_EventType::None:
        case GD_EventType::Redraw:
            break;
        }
    }
    return -1;
}

void GD_PointerCell(int *x, int *y) {
    const GD_Backend *backend = GD_CurrentBackend();
    *x = 0;
    *y = 0;
    if (backend != nullptr) {
        backend->pointer(x, y);
    }
}

int GD_ModifierHeld(int modifier) {
    const GD_Backend *backend = GD_CurrentBackend();
    // The range check keeps the shift valid. With modifiers 5 (binary 101), index 2 gives 1 and
    // index 1 gives 0.
    if (modifier < 0 || modifier > 2 || backend == nullptr) {
        return 0;
    }
    return (backend->modifiers() >> modifier) & 1u ? 1 : 0;
}

void GD_SetUnicodeInput(int on) {
    unicode_input = on;
    // With no back end this records null, so GD_NextInput passes the mode on once there is one.
    told_backend = GD_CurrentBackend();
    if (told_backend != nullptr) {
        told_backend->set_text_input(on);
    }
}

void GD_SetRawKeyHook(GD_RawKeyHook hook, void *data) {
    raw_hook = hook;
    raw_hook_data = hook != nullptr ? data : nullptr;
}

unsigned GD_LayoutCharacter(int scancode) {
    const GD_Backend *backend = GD_CurrentBackend();
    return backend != nullptr ? backend->layout_character(scancode) : 0;
}

void GD_SetInputPoll(GD_InputPoll poll, void *data) {
    input_poll = poll;
    input_poll_data = poll != nullptr ? data : nullptr;
}

bool GD_InputPolled() {
    return input_poll != nullptr;
}

bool GD_PollInput() {
    if (input_poll == nullptr || input_poll(input_poll_data) == 0) {
        return false;
    }
    input_arrived = true;
    return true;
}

void GD_KeyName(int key, char *buffer, size_t size) {
    if (size == 0) {
        return;
    }
    if (key >= 9 && key <= 255) {
        for (const KeyNameEntry &e : key_names) {
            if (e.code == key) {
                GD_CopyText(buffer, e.name, size);
                return;
            }
        }
    }
    if (key >= 32 && key <= 126) {
        const int upper = (key >= 'a' && key <= 'z') ? key - ('a' - 'A') : key;
        GD_FormatText(buffer, size, "%c", upper);
        return;
    }
    GD_FormatText(buffer, size, "??%i", key);
}

// Reading clears the flag, so a second call gives false until more input is taken.
bool GD_InputArrived() {
    const bool arrived = input_arrived;
    input_arrived = false;
    return arrived;
}

void GD_CopyText(char *dest, const char *src, size_t size) {
    if (size == 0) {
        return;
    }
    // strncpy adds no terminator when the source fills the space, hence the next line. With size
    // 8, a text of ten characters keeps seven.
    std::strncpy(dest, src, size - 1);
    dest[size - 1] = '\0';
}

int GD_FormatTextV(char *buffer, size_t size, const char *format, va_list args) {
    if (size == 0) {
        return 0;
    }
    const int n = std::vsnprintf(buffer, size, format, args);
    buffer[size - 1] = '\0';
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had; callers get what was stored.
    // Twelve characters into size 8 give 7.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

int GD_FormatText(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = GD_FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}
