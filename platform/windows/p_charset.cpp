// Text in the system's code pages: console text to UTF-8, and UTF-8 to the
// ANSI code page the games read.
#include "platform/p_charset.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <windows.h>

namespace {

constexpr UINT ASCII_CODE_PAGE = 20127;

char *CopyOf(const std::string &text) {
    char *result = static_cast<char *>(malloc(text.size() + 1));
    if (result != nullptr) {
        memcpy(result, text.c_str(), text.size() + 1);
    }
    return result;
}

// The code page a character set name stands for: "CP<number>" and the
// names the rest of the program uses; 0 for one this system has no table
// of.
UINT CodePageOf(const char *charset) {
    if (strncasecmp(charset, "CP", 2) == 0 && charset[2] >= '1' && charset[2] <= '9') {
        char *end = nullptr;
        const unsigned long number = strtoul(charset + 2, &end, 10);
        return *end == '\0' && IsValidCodePage(number) ? static_cast<UINT>(number) : 0;
    }
    if (strcasecmp(charset, "UTF-8") == 0 || strcasecmp(charset, "UTF8") == 0) {
        return CP_UTF8;
    }
    if (strcasecmp(charset, "ANSI_X3.4-1968") == 0 || strcasecmp(charset, "ASCII") == 0 ||
        strcasecmp(charset, "US-ASCII") == 0) {
        return ASCII_CODE_PAGE;
    }
    if (strncasecmp(charset, "ISO-8859-", 9) == 0) {
        const int part = atoi(charset + 9);
        const UINT page = 28590 + static_cast<UINT>(part);
        return part >= 1 && part <= 15 && IsValidCodePage(page) ? page : 0;
    }
    if (strcasecmp(charset, "SHIFT_JIS") == 0 || strcasecmp(charset, "SJIS") == 0) {
        return 932;
    }
    return 0;
}

// Appends the UTF-8 form of `size` bytes of `page`; false, appending
// nothing, when they are not whole characters of it.
bool AppendConverted(UINT page, const char *text, int size, std::string *out) {
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, size, wide.data(), length);
    *out += P_WideToUtf8(wide);
    return true;
}

} // namespace

std::string P_ConsoleCharset() {
    // What the C runtime's narrow calls (getenv among them) hand over.
    return "CP" + std::to_string(GetACP());
}

char *P_ConvertToUtf8(const char *text, const char *charset) {
    const UINT page = CodePageOf(charset);
    const int size = static_cast<int>(strlen(text));
    std::string out;
    if (page == 0 || page == ASCII_CODE_PAGE) {
        out = text;
        for (char &c : out) {
            if (static_cast<unsigned char>(c) > 127) {
                c = '?';
            }
        }
        return CopyOf(out);
    }
    if (size == 0 || AppendConverted(page, text, size, &out)) {
        return CopyOf(out);
    }
    // Some bytes are no characters: character by character, the shortest
    // run of bytes that is one (at most four), else '?' for the first byte.
    for (int at = 0; at < size;) {
        int taken = 0;
        for (int length = 1; length <= 4 && at + length <= size; ++length) {
            if (AppendConverted(page, text + at, length, &out)) {
                taken = length;
                break;
            }
        }
        if (taken == 0) {
            out += '?';
            taken = 1;
        }
        at += taken;
    }
    return CopyOf(out);
}

std::optional<std::string> P_TextForGame(const std::string &text) {
    if (text.empty()) {
        return std::string();
    }
    // Text that is no valid UTF-8 does not say which characters were meant.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), nullptr, 0) <= 0) {
        return std::nullopt;
    }
    const std::wstring wide = P_Utf8ToWide(text);
    // Best-fit mapping would turn "ł" into "l" and name another file: a
    // character without its own code in the page makes the text unusable.
    const int size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                           0, nullptr, &lost);
    if (length <= 0 || lost) {
        return std::nullopt;
    }
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, narrow.data(), length,
                        nullptr, &lost);
    return narrow;
}

std::optional<std::string> P_PathForGame(const std::string &path) {
    if (std::optional<std::string> narrow = P_TextForGame(path)) {
        return narrow;
    }
    const std::wstring wide = P_Utf8ToWide(path);
    const DWORD length = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring short_form(length, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), short_form.data(), length);
    if (written == 0 || written >= length) {
        return std::nullopt;
    }
    short_form.resize(written);
    return P_TextForGame(P_WideToUtf8(short_form));
}
