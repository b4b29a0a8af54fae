// Console text to UTF-8 through iconv, with the user's character set read
// from a locale object of its own so that the program's locale stays "C".
#include "platform/p_charset.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

bool IsUtf8(const char *charset) {
    return strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0;
}

char *CopyOf(const std::string &text) {
    char *result = static_cast<char *>(malloc(text.size() + 1));
    if (result != nullptr) {
        memcpy(result, text.c_str(), text.size() + 1);
    }
    return result;
}

// Every byte above 127 becomes '?': the fallback when iconv does not know
// the character set.
char *AsciiOnly(const char *text) {
    std::string out(text);
    for (char &c : out) {
        if (static_cast<unsigned char>(c) > 127) {
            c = '?';
        }
    }
    return CopyOf(out);
}

} // namespace

std::string P_ConsoleCharset() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return "ANSI_X3.4-1968";
    }
    std::string charset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return charset;
}

char *P_ConvertToUtf8(const char *text, const char *charset) {
    // UTF-8 text goes through the conversion too, so that bytes that are
    // not UTF-8 become '?' like those of any other character set.
    iconv_t cd = iconv_open("UTF-8", IsUtf8(charset) ? "UTF-8" : charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return AsciiOnly(text);
    }

    std::string out;
    char *in = const_cast<char *>(text);
    size_t in_left = strlen(text);
    char chunk[256];
    while (true) {
        char *o = chunk;
        size_t o_left = sizeof(chunk);
        // With no input left, one more call returns a stateful character
        // set to its initial state.
        size_t rc = in_left > 0 ? iconv(cd, &in, &in_left, &o, &o_left)
                                : iconv(cd, nullptr, nullptr, &o, &o_left);
        out.append(chunk, static_cast<size_t>(o - chunk));
        if (rc != static_cast<size_t>(-1)) {
            if (in_left == 0 && o == chunk) {
                break;
            }
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        if (in_left == 0) {
            break;
        }
        // An invalid or incomplete sequence: its first byte becomes '?',
        // and the conversion goes on behind it.
        out.push_back('?');
        ++in;
        --in_left;
    }
    iconv_close(cd);
    return CopyOf(out);
}

std::optional<std::string> P_TextForGame(const std::string &text) {
    // The game reads the very bytes the program holds.
    return text;
}

std::optional<std::string> P_PathForGame(const std::string &path) {
    return P_TextForGame(path);
}
