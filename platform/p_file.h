// Replacing a file without ever losing the one that was there.
#pragma once

#include <cstdio>
#include <string>

// Writes `contents` to a new file of an unpredictable name beside `path`,
// flushes it to disk and renames it over `path`, keeping the permissions of
// the file it replaces. When `path` is a symbolic link, the file it points
// to is replaced and the link stays. Returns false, leaving the old file
// untouched, when any step fails.
bool P_ReplaceFileContents(const char *path, const std::string &contents);

// Creates a file that only this user can read and write, at a path in a
// directory others may write to: an entry already there is removed first
// only when it belongs to this user, and the new file is never reached
// through a link. Null when the file cannot be created that way.
FILE *P_CreatePrivateFile(const char *path);
