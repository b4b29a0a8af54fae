// Replacing a file without ever losing the one that was there.
#pragma once

#include <string>

// Writes `contents` to a new file of an unpredictable name beside `path`,
// flushes it to disk and renames it over `path`, keeping the permissions of
// the file it replaces. When `path` is a symbolic link, the file it points
// to is replaced and the link stays. Returns false, leaving the old file
// untouched, when any step fails.
bool P_ReplaceFileContents(const char *path, const std::string &contents);
