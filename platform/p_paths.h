// How this platform spells paths and program names.
#pragma once

#ifdef _WIN32
// Separates the directories and the file name of a path ("/" is taken too,
// but the system itself writes "\\").
inline constexpr char PATH_SEPARATOR = '\\';
// The same separator as a text, for joining paths.
inline constexpr const char *PATH_SEPARATOR_TEXT = "\\";
// Ends the file name of every executable program.
inline constexpr const char *EXE_SUFFIX = ".exe";
// Whether file names that differ only in case name the same file.
inline constexpr bool FILE_NAMES_IGNORE_CASE = true;
// Ends each line of a text file that other programs read (a game's
// response file).
inline constexpr const char *TEXT_LINE_END = "\r\n";
#else
// Separates the directories and the file name of a path.
inline constexpr char PATH_SEPARATOR = '/';
// The same separator as a text, for joining paths.
inline constexpr const char *PATH_SEPARATOR_TEXT = "/";
// Ends the file name of every executable program.
inline constexpr const char *EXE_SUFFIX = "";
// Whether file names that differ only in case name the same file.
inline constexpr bool FILE_NAMES_IGNORE_CASE = false;
// Ends each line of a text file that other programs read (a game's
// response file).
inline constexpr const char *TEXT_LINE_END = "\n";
#endif
