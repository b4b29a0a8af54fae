// The addresses of the windows' help pages.
#pragma once

#include <string>

// The whole address of a help page ("setup", "setup-display", ...). The text
// lives until the process ends, as a window's help page must.
//
// With a help base set at build time the address is that base, the page
// path and the suffix. Without one the pages come with the program: the
// first directory of SU_HelpDirectories (program's directory) that holds the
// main page is used, and the address is a file address into it.
const char *SU_HelpAddress(const char *page);

// Where the program's own help pages may lie, in the order they are tried:
// the installed layout beside the program's directory, the build tree's
// copy in it, and the install directory chosen at build time.
std::string SU_FindHelpDirectory(const std::string &program_dir);

// A local path (UTF-8; a Windows one with its drive, "C:\\...") as a file
// address ("file:///C:/..."), with the bytes that cannot stand in one
// written as %XX.
std::string SU_FileAddress(const std::string &path);
