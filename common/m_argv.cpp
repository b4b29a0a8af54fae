// The argument vector and the look-up of options in it.
#include "common/m_argv.h"

int arg_count;
char **arg_list;

namespace {

bool SameIgnoringCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
        if (ca == '\0') {
            return true;
        }
    }
}

} // namespace

int M_FindArg(const char *name, int following) {
    for (int i = 1; i < arg_count - following; ++i) {
        if (arg_list[i] != nullptr && SameIgnoringCase(arg_list[i], name)) {
            return i;
        }
    }
    return 0;
}

int M_HasArg(const char *name) {
    return M_FindArg(name, 0) != 0 ? 1 : 0;
}
