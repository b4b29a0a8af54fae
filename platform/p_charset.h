// Conversion of console text in the user's character set to UTF-8, and of
// the program's UTF-8 text to what a game reads.
#pragma once

#include <optional>
#include <string>

#ifdef _WIN32
#include <string_view>

// Wide (UTF-16) form of UTF-8 text, for the system's wide calls; bytes that
// are no valid UTF-8 become U+FFFD.
std::wstring P_Utf8ToWide(std::string_view text);
// UTF-8 form of wide text the system gave; an unpaired surrogate becomes
// U+FFFD.
std::string P_WideToUtf8(std::wstring_view text);
#endif

// Name of the user's character set, as the environment's locale settings
// (LC_ALL, LC_CTYPE, LANG) choose it; the program's own locale is not
// touched. "ANSI_X3.4-1968" (plain ASCII) when the settings name no locale
// that is installed.
std::string P_ConsoleCharset();

// Newly allocated UTF-8 form of `text` read in the character set `charset`
// (freed by the caller with free()). A byte that cannot be converted
// becomes '?' (in UTF-8 text too, where it is no part of a valid
// character), and so does every byte above 127 when the character set is
// unknown. Null only when memory runs out.
char *P_ConvertToUtf8(const char *text, const char *charset);

// `text` as a game reads its command line and response file: on Windows in
// the ANSI code page, elsewhere the same bytes. Empty when a character has
// no exact form there (none is replaced by a look-alike).
std::optional<std::string> P_TextForGame(const std::string &text);
// The path `path` names, in a form a game can open: P_TextForGame of it;
// failing that, on Windows, the system's short form of the path (which needs
// the file to exist), when that converts. Empty when neither does: the
// launch must then be refused.
std::optional<std::string> P_PathForGame(const std::string &path);
