// Small helpers for paths, files, bounded strings, string building and text
// conversion. Helpers that allocate return memory from malloc that the
// caller frees with free(); when memory runs out they end the program
// through I_Error, so they never return null for that reason.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

// The program's own file name: the part of arg_list[0] behind its last path
// separator (all of it if it has none). Points into arg_list; no copy.
const char *M_ProgramBaseName();

// Creates one directory level; an existing directory is no error, and no
// caller needs the result.
void M_CreateDir(const char *path);
// 1 if the path names a file that can be opened for reading, or a
// directory; else 0.
int M_PathExists(const char *path);
// Length in bytes of an open file; its position is left where it was.
long M_LengthOfFile(FILE *file);
// Newly allocated path of an existing file that matches `path` in one of
// the case spellings of its file-name part tried in turn (unchanged, lower
// case, upper case, upper case with the extension in lower case, first
// letter upper case only), or null if none exists.
char *M_FindCaseVariant(const char *path);

// Copies at most size - 1 characters and terminates; nothing at all for
// size 0. 1 if the whole source fitted, else 0.
int M_BoundedCopy(char *dest, const char *src, size_t size);
// Appends the source behind the text already in `dest` (a buffer of `size`
// bytes). 0 without writing when `dest` already fills the buffer; else the
// result of the bounded copy into the room left.
int M_BoundedAppend(char *dest, const char *src, size_t size);
char *M_DupString(const char *text);
// 1 if the text begins with the prefix and is longer than it.
int M_HasPrefix(const char *text, const char *prefix);
// 1 if the text ends with the suffix (a text is its own suffix).
int M_HasSuffix(const char *text, const char *suffix);
// The text with its ASCII capitals made small; other bytes stay.
inline std::string M_AsciiLowerCase(std::string text) {
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}
// The text with every occurrence of the pattern, found from left to right
// without overlap, replaced. An empty pattern occurs nowhere.
char *M_StringReplace(const char *text, const char *pattern, const char *replacement);
// The concatenation of all texts up to the terminating null pointer.
char *M_StringJoin(const char *first, ...) __attribute__((sentinel));
// snprintf that always terminates (unless size is 0) and returns the
// length written, at most size - 1; 0 for size 0.
int M_FormatBounded(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int M_FormatBoundedV(char *buf, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

// The text, read in the user's console character set, written out as UTF-8.
char *M_ConsoleTextToUtf8(const char *text);
