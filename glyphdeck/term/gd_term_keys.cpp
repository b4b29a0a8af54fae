#include "glyphdeck/term/gd_term_keys.h"

#include "glyphdeck/gd_backend.h"
#include "glyphdeck/gd_draw.h"
#include "glyphdeck/gd_keys.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char ESC = '\x1b';
// A control sequence longer than this is noise, not a key.
constexpr size_t LONGEST_SEQUENCE = 64;

// The modifier parameter of xterm's key sequences: 1 plus bits of Shift (1),
// Alt (2), Ctrl (4) and Meta (8), which counts as Alt here.
uint32_t sequence_modifiers(int param) {
    if (param < 2) {
        return 0;
    }
    const int bits = param - 1;
    uint32_t mods = 0;
    if (bits & 1) {
        mods |= GD_MOD_SHIFT;
    }
    if (bits & (2 | 8)) {
        mods |= GD_MOD_ALT;
    }
    if (bits & 4) {
        mods |= GD_MOD_CTRL;
    }
    return mods;
}

// The numbers of "n;m;..." (an empty field reads as 0); at most three.
int parse_params(const std::string &text, int values[3]) {
    int count = 0;
    values[0] = values[1] = values[2] = 0;
    size_t at = 0;
    while (count < 3) {
        values[count++] = std::atoi(text.c_str() + at);
        const size_t semicolon = text.find(';', at);
        if (semicolon == std::string::npos) {
            break;
        }
        at = semicolon + 1;
    }
    return count;
}

// Keys of the "CSI n ~" form, by n.
int tilde_key(int n) {
    switch (n) {
    case 1:
    case 7:
        return KEY_HOME;
    case 2:
        return KEY_INS;
    case 3:
        return KEY_DEL;
    case 4:
    case 8:
        return KEY_END;
    case 5:
        return KEY_PGUP;
    case 6:
        return KEY_PGDN;
    case 11:
        return KEY_F1;
    case 12:
        return KEY_F2;
    case 13:
        return KEY_F3;
    case 14:
        return KEY_F4;
    case 15:
        return KEY_F5;
    case 17:
        return KEY_F6;
    case 18:
        return KEY_F7;
    case 19:
        return KEY_F8;
    case 20:
        return KEY_F9;
    case 21:
        return KEY_F10;
    case 23:
        return KEY_F11;
    case 24:
        return KEY_F12;
    default:
        return 0;
    }
}

// Keys of the "CSI 1;m X" and "SS3 X" forms, by the final letter X.
int letter_key(char final) {
    switch (final) {
    case 'A':
        return KEY_UP;
    case 'B':
        return KEY_DOWN;
    case 'C':
        return KEY_RIGHT;
    case 'D':
        return KEY_LEFT;
    case 'H':
        return KEY_HOME;
    case 'F':
        return KEY_END;
    case 'P':
        return KEY_F1;
    case 'Q':
        return KEY_F2;
    case 'R':
        return KEY_F3;
    case 'S':
        return KEY_F4;
    case 'M':
        return KEY_ENTER; // the keypad's Enter in application mode
    default:
        return 0;
    }
}

// The mouse code of a report's button number (xterm's encoding: the low two
// bits, 64 for the wheel, 128 for further buttons); 0 for a release.
int mouse_button_code(int b) {
    const int low = b & 3;
    if (b & 128) {
        return GD_MOUSE_FIRST + 7 + low; // buttons 8 to 11
    }
    if (b & 64) {
        return low == 0 ? GD_WHEEL_UP : low == 1 ? GD_WHEEL_DOWN : GD_MOUSE_FIRST + 3 + low;
    }
    switch (low) {
    case 0:
        return GD_CLICK_LEFT;
    case 1:
        return GD_CLICK_MIDDLE;
    case 2:
        return GD_CLICK_RIGHT;
    default:
        return 0; // the old encoding's release
    }
}

uint32_t mouse_modifiers(int b) {
    uint32_t mods = 0;
    if (b & 4) {
        mods |= GD_MOD_SHIFT;
    }
    if (b & 8) {
        mods |= GD_MOD_ALT;
    }
    if (b & 16) {
        mods |= GD_MOD_CTRL;
    }
    return mods;
}

void set_mouse(TermInput *out, int b, int x, int y, bool release) {
    *out = TermInput{};
    out->kind = TermInput::Kind::Mouse;
    out->motion = (b & 32) != 0;
    out->code = (release || out->motion) ? 0 : mouse_button_code(b);
    out->modifiers = mouse_modifiers(b);
    out->x = x;
    out->y = y;
}

void set_key(TermInput *out, int code, uint32_t mods) {
    *out = TermInput{};
    out->kind = code != 0 ? TermInput::Kind::Key : TermInput::Kind::Ignored;
    out->code = code;
    out->modifiers = mods;
}

} // namespace

void TermDecoder::SetSequences(std::vector<TermKeySequence> list) {
    sequences = std::move(list);
    // Longest first, so that the first full match is the longest one.
    std::stable_sort(sequences.begin(), sequences.end(),
                     [](const TermKeySequence &a, const TermKeySequence &b) {
                         return a.bytes.size() > b.bytes.size();
                     });
}

void TermDecoder::Feed(const char *data, size_t size, uint64_t now_ms) {
    if (size == 0) {
        return;
    }
    if (pending.empty()) {
        pending_since = now_ms;
    }
    pending.append(data, size);
}

bool TermDecoder::Next(TermInput *out, uint64_t now_ms) {
    if (pending.empty()) {
        return false;
    }
    size_t used = 0;
    const Match m = decode(&used, out);
    if (m == Match::Partial) {
        if (now_ms < Deadline()) {
            return false;
        }
        // Nothing more came: a lone Escape is the Escape key; the start of
        // a character that never ended is dropped.
        if (pending[0] == ESC) {
            set_key(out, KEY_ESC, 0);
        } else {
            set_key(out, 0, 0);
        }
        used = 1;
    }
    pending.erase(0, used);
    pending_since = now_ms;
    return true;
}

bool TermDecoder::Ready(uint64_t now_ms) const {
    if (pending.empty()) {
        return false;
    }
    size_t used = 0;
    TermInput ignored;
    return decode(&used, &ignored) != Match::Partial || now_ms >= Deadline();
}

TermDecoder::Match TermDecoder::decode(size_t *used, TermInput *out) const {
    for (const TermKeySequence &s : sequences) {
        if (!s.bytes.empty() && pending.compare(0, s.bytes.size(), s.bytes) == 0) {
            set_key(out, s.code, s.modifiers);
            *used = s.bytes.size();
            return Match::Full;
        }
    }
    if (pending[0] == ESC) {
        return decode_escape(used, out);
    }
    return decode_char(0, used, out);
}

TermDecoder::Match TermDecoder::decode_escape(size_t *used, TermInput *out) const {
    if (pending.size() == 1) {
        return Match::Partial;
    }
    for (const TermKeySequence &s : sequences) {
        if (s.bytes.size() > pending.size() && s.bytes.compare(0, pending.size(), pending) == 0) {
            return Match::Partial;
        }
    }
    const char second = pending[1];
    if (second == '[') {
        return decode_csi(used, out);
    }
    if (second == 'O') {
        if (pending.size() < 3) {
            return Match::Partial;
        }
        set_key(out, letter_key(pending[2]), 0);
        *used = 3;
        return Match::Full;
    }
    if (second == ESC) {
        set_key(out, KEY_ESC, 0);
        *used = 1;
        return Match::Full;
    }
    // Escape before a character: the character with Alt.
    const Match m = decode_char(1, used, out);
    if (m == Match::Full) {
        out->modifiers |= GD_MOD_ALT;
        *used += 1;
    }
    return m;
}

TermDecoder::Match TermDecoder::decode_csi(size_t *used, TermInput *out) const {
    size_t i = 2;
    while (i < pending.size() && pending[i] >= 0x20 && pending[i] <= 0x3F) {
        ++i;
    }
    if (i >= pending.size()) {
        if (pending.size() > LONGEST_SEQUENCE) {
            set_key(out, 0, 0);
            *used = pending.size();
            return Match::Full;
        }
        return Match::Partial;
    }
    const char final = pending[i];
    if (final < 0x40 || final > 0x7E) {
        // Not a control sequence after all: drop what was read of it.
        set_key(out, 0, 0);
        *used = i;
        return Match::Full;
    }
    const std::string params = pending.substr(2, i - 2);
    *used = i + 1;
    if (final == 'M' && params.empty()) {
        // The old mouse encoding: three bytes of button, column and row.
        if (pending.size() < i + 4) {
            return Match::Partial;
        }
        const auto byte = [this, i](size_t k) {
            return static_cast<unsigned char>(pending[i + k]);
        };
        set_mouse(out, byte(1) - 32, byte(2) - 33, byte(3) - 33, false);
        *used = i + 4;
        return Match::Full;
    }
    if (!params.empty() && params[0] == '<') {
        int v[3];
        if ((final != 'M' && final != 'm') || parse_params(params.substr(1), v) != 3) {
            set_key(out, 0, 0);
            return Match::Full;
        }
        set_mouse(out, v[0], v[1] - 1, v[2] - 1, final == 'm');
        return Match::Full;
    }
    int v[3];
    const int count = parse_params(params, v);
    const uint32_t mods = count >= 2 ? sequence_modifiers(v[1]) : 0;
    if (final == '~') {
        set_key(out, tilde_key(v[0]), mods);
    } else if (final == 'Z') {
        set_key(out, KEY_TAB, GD_MOD_SHIFT);
    } else {
        set_key(out, letter_key(final), mods);
    }
    return Match::Full;
}

TermDecoder::Match TermDecoder::decode_char(size_t start, size_t *used, TermInput *out) const {
    const auto lead = static_cast<unsigned char>(pending[start]);
    size_t length = 1;
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
    } else if (lead >= 0x80) {
        set_key(out, 0, 0); // a stray continuation byte or no lead at all
        *used = 1;
        return Match::Full;
    }
    if (pending.size() - start < length) {
        return Match::Partial;
    }
    const std::string one = pending.substr(start, length);
    const char *p = one.c_str();
    const uint32_t cp = UTF8_Get(&p);
    if (p == one.c_str() || (cp == 0 && lead != 0)) {
        set_key(out, 0, 0);
        *used = 1;
        return Match::Full;
    }
    *out = TermInput{};
    out->kind = TermInput::Kind::Char;
    out->code_point = cp;
    *used = length;
    return Match::Full;
}
