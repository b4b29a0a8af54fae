/*
 * Edits a string or a 32-bit integer that belongs to the program, through a buffer inside the box.
 * Outside editing, each draw copies the variable into the buffer; Enter or a left click starts
 * editing, and from then on keys change just the buffer. Enter or loss of focus writes it back and
 * raises "changed", while Esc drops it. Both kinds of box share all functions, and the kind's
 * address tells which type the variable has.
 */
#include "glyphdeck/gd_textbox.h"

#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_input.h"
#include "glyphdeck/gd_video.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int DOUBLE_LEFT_ANGLE = 174;

bool is_string_kind(const TextBox *box) {
    return box->widget_kind == &gd_textbox_kind;
}

char **text_variable(TextBox *box) {
    return static_cast<char **>(box->variable);
}

int32_t *int_variable(TextBox *box) {
    return static_cast<int32_t *>(box->variable);
}

// Uses malloc because store_text releases the previous text with free; the program's own initial
// text has to come from malloc too, or be null.
char *copy_text(const char *text) {
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy == nullptr) {
        std::abort();
    }
    std::memcpy(copy, text, n);
    return copy;
}

// The old text is freed before the new one is copied, so text must not point into it.
void store_text(TextBox *box, const char *text) {
    char **var = text_variable(box);
    std::free(*var);
    *var = copy_text(text);
}

// Texts may hold bytes that are not UTF-8 (a file edited in another
// character set): each such byte counts as one character of its own.
const char *next_char(const char *p) {
    // Moves at least one byte even where decoding fails, which is what ends the loops built on it.
    // It must not be called at the closing zero.
    const char *q = p;
    UTF8_Get(&q);
    return q != p ? q : p + 1;
}

int count_chars(const char *p) {
    int n = 0;
    for (; *p != '\0'; p = next_char(p)) {
        ++n;
    }
    return n;
}

const char *advance_chars(const char *p, int n) {
    for (int i = 0; i < n && *p != '\0'; ++i) {
        p = next_char(p);
    }
    return p;
}

// The text as it can be shown: every byte that is not UTF-8 becomes "?".
std::string shown_text(const char *p) {
    std::string out;
    while (*p != '\0') {
        const char *q = p;
        UTF8_Get(&q);
        if (q == p) {
            out += '?';
            ++p;
        } else {
            out.append(p, q);
            p = q;
        }
    }
    return out;
}

void refresh(TextBox *box) {
    char *buf = box->buffer.data();
    if (is_string_kind(box)) {
        const char *text = *text_variable(box);
        if (text == nullptr) {
            buf[0] = '\0';
            return;
        }
        // Two limits apply: size counts characters and buffer_len counts bytes. The byte limit
        // matters once GD_LimitTextBoxBytes has made the buffer smaller, and may then cut within a
        // character.
        size_t n = static_cast<size_t>(advance_chars(text, box->size) - text);
        if (n > static_cast<size_t>(box->buffer_len - 1)) {
            n = static_cast<size_t>(box->buffer_len - 1);
        }
        std::memcpy(buf, text, n);
        buf[n] = '\0';
    } else {
        GD_FormatText(buf, static_cast<size_t>(box->buffer_len), "%i", *int_variable(box));
    }
}

void commit(TextBox *box) {
    if (is_string_kind(box)) {
        // What the buffer holds may be cut or unshowable; unless the user
        // changed it the stored text stays as it was.
        if (box->edited || *text_variable(box) == nullptr) {
            store_text(box, box->buffer.data());
        }
    } else {
        *int_variable(box) = GD_ParseInt(box->buffer.data());
    }
    // Cleared before the signal, so that a callback may destroy the box.
    box->editing = 0;
    GD_Raise(box, "changed");
}

// A string is edited from its present text, but a number starts empty, so leaving it without
// typing stores 0.
void start_edit(TextBox *box) {
    if (is_string_kind(box)) {
        refresh(box);
    } else {
        box->buffer[0] = '\0';
    }
    box->editing = 1;
    box->edited = 0;
}

// The code point a key press types, or 0 when the key is not an accepted
// character: printable ASCII, or one of the upper 128 glyphs of the screen.
uint32_t accepted_char(int key) {
    if (key >= GD_CHAR_BASE) {
        // Keys from GD_CHAR_BASE up map to code points from 128 up: GD_CHAR_BASE + 5 gives 133.
        const uint32_t cp = static_cast<uint32_t>(key) - (GD_CHAR_BASE - 128);
        return GD_HasGlyph(cp) ? cp : 0;
    }
    if (key >= 0 && key < 128 && std::isprint(key)) {
        return static_cast<uint32_t>(key);
    }
    return 0;
}

void append_char(TextBox *box, uint32_t cp) {
    char *buf = box->buffer.data();
    if (count_chars(buf) >= box->size) {
        return;
    }
    char encoded[4];
    const size_t n = static_cast<size_t>(UTF8_Put(encoded, cp) - encoded);
    const size_t used = std::strlen(buf);
    // A character is added whole or not at all, with room kept for the closing zero. A refused one
    // does not mark the text as edited.
    if (used + n + 1 > static_cast<size_t>(box->buffer_len)) {
        return;
    }
    std::memcpy(buf + used, encoded, n);
    buf[used + n] = '\0';
    box->edited = 1;
}

void remove_last_char(TextBox *box) {
    char *buf = box->buffer.data();
    if (*buf == '\0') {
        return;
    }
    char *last = buf;
    // Characters differ in length, so the start of the last one is found by walking from the
    // front.
    for (char *p = buf; *p != '\0'; p = const_cast<char *>(next_char(p))) {
        last = p;
    }
    *last = '\0';
    box->edited = 1;
}

void textbox_measure(Widget *widget) {
    // One cell more than the text can hold leaves room for the caret.
    widget->w = static_cast<TextBox *>(widget)->size + 1;
    widget->h = 1;
}

void textbox_draw(Widget *widget) {
    auto *box = static_cast<TextBox *>(widget);
    const bool active = box->editing && box->has_focus;
    if (active) {
        GD_SetPaper(PAL_BLACK, 0);
    } else {
        GD_TintBackground(widget);
    }
    // Picks up changes the program made to the variable; during editing this would overwrite what
    // the user typed.
    if (!box->editing) {
        refresh(box);
    }
    const int w = widget->w;
    const std::string shown = shown_text(box->buffer.data());
    const char *buf = shown.c_str();
    const int n = UTF8_Count(buf);
    int count;
    // A text too long for the box shows its end, where typing happens. With w 6 and 9 characters,
    // the mark takes one cell, the last 4 characters follow, count is 5 and the caret fills the
    // sixth.
    if (n > w - 1) {
        if (w >= 1) {
            const char mark[2] = {static_cast<char>(DOUBLE_LEFT_ANGLE), '\0'};
            GD_PrintClipped(mark);
        }
        const int tail = w >= 2 ? w - 2 : 0;
        GD_PrintUTF8Clipped(UTF8_Advance(buf, n - tail));
        count = w >= 1 ? w - 1 : 0;
    } else {
        GD_PrintUTF8Clipped(buf);
        count = n;
    }
    if (active) {
        // The caret, or the box's last cell where the text fills the box.
        int cx, cy;
        GD_GetCursor(&cx, &cy);
        GD_MarkFocus(count < w ? cx : cx - 1, cy);
    }
    if (active && count < w) {
        // The colours are put back after the caret, so that the padding is drawn in those of the
        // field.
        ColourPair field;
        GD_StoreColours(&field);
        GD_SetPaper(PAL_BLACK, 1);
        GD_PrintClipped("_");
        GD_LoadColours(&field);
        ++count;
    }
    for (; count < w; ++count) {
        GD_PrintClipped(" ");
    }
}

int textbox_key(Widget *widget, int key) {
    auto *box = static_cast<TextBox *>(widget);
    if (!box->editing) {
        if (key == KEY_ENTER) {
            start_edit(box);
            return 1;
        }
        // Empties the stored string at once, without editing, yet the key is still reported as not
        // used.
        if ((key == KEY_BKSP || key == KEY_DEL) && is_string_kind(box)) {
            store_text(box, "");
        }
        return 0;
    }
    if (key == KEY_ENTER) {
        commit(box);
    } else if (key == KEY_ESC) {
        // The variable was not touched, so the next draw brings the old value back into the
        // buffer.
        box->editing = 0;
    } else if (key == KEY_BKSP) {
        remove_last_char(box);
    } else if (const uint32_t cp = accepted_char(key); cp != 0) {
        append_char(box, cp);
    }
    // While editing, every key counts as used, even one that does nothing, so arrows and Tab do
    // not move the selection of a table around the box.
    return 1;
}

// The variable and its text belong to the program and are left alone.
void textbox_destroy(Widget *widget) {
    auto *box = static_cast<TextBox *>(widget);
    box->buffer.clear();
    box->buffer.shrink_to_fit();
}

int textbox_mouse(Widget *widget, int, int, int code) {
    auto *box = static_cast<TextBox *>(widget);
    if (code == GD_CLICK_LEFT && !box->editing) {
        start_edit(box);
        return 1;
    }
    return 0;
}

void textbox_focus(Widget *widget, int focused) {
    auto *box = static_cast<TextBox *>(widget);
    // Moving away keeps the input, just as Enter does.
    if (!focused && box->editing) {
        commit(box);
    }
}

TextBox *make_box(const WidgetKind *kind, void *variable, int32_t size) {
    auto *box = new TextBox;
    GD_WidgetSetup(box, kind);
    if (size < 0) {
        size = 0;
    } else if (size > GD_MAX_TEXTBOX_SIZE) {
        size = GD_MAX_TEXTBOX_SIZE;
    }
    box->size = size;
    // A UTF-8 character takes up to 4 bytes, plus one for the closing zero: size 10 gives 41
    // bytes.
    box->buffer_len = size * 4 + 1;
    box->buffer.assign(static_cast<size_t>(box->buffer_len), '\0');
    box->variable = variable;
    return box;
}

} // namespace

const WidgetKind gd_textbox_kind = {
    GD_FocusAlways,  textbox_measure, textbox_draw, textbox_key,
    textbox_destroy, textbox_mouse,   nullptr,      textbox_focus,
};

const WidgetKind gd_intbox_kind = {
    GD_FocusAlways,  textbox_measure, textbox_draw, textbox_key,
    textbox_destroy, textbox_mouse,   nullptr,      textbox_focus,
};

TextBox *GD_MakeTextBox(char **variable, int32_t size) {
    return make_box(&gd_textbox_kind, variable, size);
}

TextBox *GD_MakeIntBox(int32_t *variable, int32_t size) {
    return make_box(&gd_intbox_kind, variable, size);
}

void GD_LimitTextBoxBytes(TextBox *box, int32_t max_bytes) {
    // The buffer can shrink but not grow: 41 bytes with a limit of 12 become 13. Its content is
    // cleared, and the next draw outside editing fills it again.
    if (max_bytes >= 0 && box->buffer_len > max_bytes + 1) {
        box->buffer_len = max_bytes + 1;
        box->buffer.assign(static_cast<size_t>(box->buffer_len), '\0');
    }
}

// Reads leading blanks, a sign and digits, and stops at the first other character: "12ab" gives 12
// and an empty text 0. Values out of range end at the nearest limit.
int32_t GD_ParseInt(const char *text) {
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2147483648 after each digit keeps long input from overflowing 64
        // bits. It is one above the largest positive result, so that -2147483648 can still be
        // read.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) {
            value = static_cast<int64_t>(INT32_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        value = INT32_MAX;
    }
    return static_cast<int32_t>(value);
}
