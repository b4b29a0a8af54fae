// Conversion between the program's UTF-8 text and the wide (UTF-16) text
// the system's calls take and give.
#include "platform/p_charset.h"

#include <windows.h>

std::wstring P_Utf8ToWide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // Bytes that are no valid UTF-8 become U+FFFD rather than failing the
    // whole text.
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string P_WideToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    // An unpaired surrogate becomes U+FFFD.
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}
