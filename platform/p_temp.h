// Where the launch puts its files: the response file and the test run's
// copies of the settings.
#pragma once

#include <string>

// The directory for the launch's files, without a final separator.
//
// On POSIX systems the first of TEMP, TMPDIR and XDG_RUNTIME_DIR that is set
// and not empty; without any, a new directory under /tmp that only this user
// may enter, made on first use: fixed names right in a shared /tmp would let
// another user block every launch by taking them first. When that directory
// cannot be made (the reason is said on standard error) "/dev/null", below
// which nothing can be created.
//
// On Windows the user's temporary directory as the system names it
// (GetTempPathW: TMP, TEMP, the user's profile, the Windows directory),
// never the working directory; "NUL" in the unlikely case that the system
// gives none, below which nothing can be created either.
std::string P_TempDirectory();

// Removes the directory P_TempDirectory made, if it made one, once it is
// empty; while files are left in it, it stays until the next call.
void P_ReleaseTempDirectory();
