// The terminal back end's input decoder: the bytes a terminal sends turned
// into keys, typed characters and mouse reports. Pure: it reads no
// descriptor and no clock, so that it can be driven byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One key sequence the terminal sends, from its terminfo entry.
struct TermKeySequence {
    std::string bytes;
    int code;           // toolkit key code
    uint32_t modifiers; // GD_MOD_ bits the sequence carries (Shift+Tab)
};

struct TermInput {
    enum class Kind : uint8_t {
        Key,     // a key of the toolkit's own table: code
        Char,    // a typed character (control characters too): code_point
        Mouse,   // a mouse report: code (0 for a release), x, y (0-based)
        Ignored, // a sequence of no meaning here, taken whole
    };
    Kind kind;
    int code;
    uint32_t code_point;
    uint32_t modifiers; // GD_MOD_ bits
    int x, y;
    bool motion; // Mouse: a move with no button change
};

class TermDecoder {
  public:
    // The terminal's own key sequences; longer ones win over their prefixes.
    void SetSequences(std::vector<TermKeySequence> sequences);
    // How long an incomplete sequence (a lone Escape above all) may wait for
    // the rest of it.
    void SetEscapeWait(int ms) { escape_wait = ms; }
    int EscapeWait() const { return escape_wait; }

    void Feed(const char *data, size_t size, uint64_t now_ms);
    // Takes the next complete input: true, or false when none is complete.
    // An incomplete sequence older than the escape wait is taken as it
    // stands (a lone Escape as Escape).
    bool Next(TermInput *out, uint64_t now_ms);
    // Whether Next would take something now: complete input, or an
    // incomplete sequence whose wait has passed.
    bool Ready(uint64_t now_ms) const;
    // Whether bytes wait, and when an incomplete sequence is given up.
    bool Incomplete() const { return !pending.empty(); }
    uint64_t Deadline() const { return pending_since + static_cast<uint64_t>(escape_wait); }
    void Clear() { pending.clear(); }

  private:
    enum class Match { None, Partial, Full };
    Match decode(size_t *used, TermInput *out) const;
    Match decode_escape(size_t *used, TermInput *out) const;
    Match decode_csi(size_t *used, TermInput *out) const;
    Match decode_char(size_t start, size_t *used, TermInput *out) const;

    std::vector<TermKeySequence> sequences;
    std::string pending;
    uint64_t pending_since = 0;
    int escape_wait = 50;
};
