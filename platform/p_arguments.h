// What the process is started with: its arguments and standard streams.
#pragma once

#include <string>

// The program's argument vector as UTF-8 text, ended by a null pointer,
// with its length in `*count`. On Windows it is read afresh from the
// system's wide command line, since the runtime's `argv` holds text in the
// ANSI code page, which cannot spell every file name; on Linux it is `argv`
// itself. The vector lives until the process ends.
char **P_ProgramArguments(int argc, char **argv, int *count);

// On Windows, a program started without standard output or standard error
// (from the desktop, say) gets the files "stdout.txt" and "stderr.txt" in
// place of each missing one: beside the program, or in the directory
// `fallback_directory()` names where the program's directory cannot be
// written. Streams the process was given stay as they are, and so does
// everything on Linux.
void P_ProvideStandardStreams(std::string (*fallback_directory)());
