// How this platform spells paths and program names.
#pragma once

// Separates the directories and the file name of a path.
inline constexpr char PATH_SEPARATOR = '/';
// The same separator as a text, for joining paths.
inline constexpr const char *PATH_SEPARATOR_TEXT = "/";
// Ends the file name of every executable program.
inline constexpr const char *EXE_SUFFIX = "";
