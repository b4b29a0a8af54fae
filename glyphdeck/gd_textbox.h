// Input boxes: a one-line field that edits a caller's text (string kind) or
// 32-bit integer (integer kind). Both kinds share the record and differ only
// by their kind table.
#pragma once

#include "glyphdeck/gd_widget.h"

#include <cstdint>
#include <vector>

struct TextBox : Widget {
    std::vector<char> buffer; // UTF-8, NUL-terminated; buffer_len bytes
    int32_t buffer_len = 1;   // size * 4 + 1: room for size characters of up to four bytes
    int32_t size = 0;         // the character limit
    int32_t editing = 0;      // 1 while the user is typing
    // 1 once the current edit changed the buffer: an edit that changed
    // nothing stores the text as it was, also a part the box cannot hold or
    // show (beyond size, or not UTF-8).
    int32_t edited = 0;
    // String kind: char **, a malloc'd text (or none) the box frees and
    // replaces. Integer kind: int32_t *.
    void *variable = nullptr;
};

extern const WidgetKind gd_textbox_kind; // string kind
extern const WidgetKind gd_intbox_kind;  // integer kind

// The largest character limit a box takes; larger sizes are cut to it.
constexpr int32_t GD_MAX_TEXTBOX_SIZE = 65536;

TextBox *GD_MakeTextBox(char **variable, int32_t size);
TextBox *GD_MakeIntBox(int32_t *variable, int32_t size);
// Limits what the box takes to `max_bytes` bytes of UTF-8 as well as to its
// characters, for a caller whose store holds no more (the text typed is then
// the text read back); a limit above the box's own room changes nothing.
void GD_LimitTextBoxBytes(TextBox *box, int32_t max_bytes);

// The number at the start of text as the standard atoi reads it (leading
// blanks, a sign, decimal digits), saturated to the 32-bit range instead of
// overflowing.
int32_t GD_ParseInt(const char *text);
