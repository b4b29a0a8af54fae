/*
 * Looks up terminfo capabilities and hands them out as plain strings, numbers and flags. TI_Load
 * must succeed before any lookup, and pointers from TI_String belong to the loaded entry, so they
 * end with TI_Unload.
 */
#include "glyphdeck/term/gd_terminfo.h"

#include <term.h>

namespace {

// Drops the "$<...>" delay marks of a capability.
std::string without_padding(const char *text) {
    // A mark is dropped only when its '>' is found: "ab$<5>c" gives "abc", while an unclosed
    // "ab$<5" stays whole.
    std::string out;
    for (const char *p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char *end = p + 2;
            while (*end != '\0' && *end != '>') {
                ++end;
            }
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

} // namespace

bool TI_Load(int fd) {
    int error = 0;
    // With an error pointer given, setupterm returns on failure instead of ending the process.
    return setupterm(nullptr, fd, &error) == 0; // OK
}

void TI_Unload() {
    if (cur_term != nullptr) {
        del_curterm(cur_term);
    }
}

const char *TI_String(const char *name) {
    const char *s = tigetstr(name);
    // tigetstr gives -1 for a name that is no string capability.
    if (s == nullptr || s == reinterpret_cast<const char *>(-1) || *s == '\0') {
        return nullptr;
    }
    return s;
}

int TI_Number(const char *name) {
    const int n = tigetnum(name);
    return n < 0 ? -1 : n;
}

bool TI_Flag(const char *name) {
    return tigetflag(name) > 0;
}

std::string TI_Format(const char *capability, int p1, int p2) {
    if (capability == nullptr) {
        return {};
    }
    const char *s = tiparm(capability, p1, p2);
    return s != nullptr ? without_padding(s) : std::string();
}

std::string TI_Plain(const char *name) {
    const char *s = TI_String(name);
    return s != nullptr ? without_padding(s) : std::string();
}
