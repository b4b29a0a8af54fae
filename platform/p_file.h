// Replacing a file without ever losing the one that was there.
#pragma once

#include <cstdio>
#include <string>

enum class ReplaceOutcome {
    written, // the file now holds the contents, on disk
    refused, // this user may not write the file: it was left untouched
    failed,  // writing failed: the old file is still there, intact
};

struct ReplaceResult {
    ReplaceOutcome outcome;
    int error; // why it was refused or failed (an errno value); 0 if written
};

// Writes `contents` over the file at `path` so that a crash or a full disk
// never leaves it torn: a new file of an unpredictable name beside it is
// written, flushed to disk, given the old file's permissions and renamed
// over it, and the directory is flushed too. When `path` is a symbolic
// link, the file it points to is replaced and the link stays. Leftovers of
// interrupted earlier replaces of the same file (this user's) are removed.
//
// A new copy cannot stand in for the old file when the directory may not
// be written, the file has other hard links, or the copy would get another
// owner or group; then the file is rewritten in place, its old contents
// written back if that fails.
//
// A file that this user may not open for writing (or not read, where it is
// rewritten in place), a new file in a directory it may not write, a file
// system mounted read-only, a loop of symbolic links and a path whose state
// cannot be told for lack of permission are refused.
ReplaceResult P_ReplaceFileContents(const char *path, const std::string &contents);

// Creates a file that only this user can read and write, at a path in a
// directory others may write to: an entry already there is removed first
// only when it belongs to this user, and the new file is never reached
// through a link. Null when the file cannot be created that way.
FILE *P_CreatePrivateFile(const char *path);

// Makes a new directory that only this user may enter, named `prefix`
// followed by six random characters (`prefix` "/tmp/quillane-" gives
// "/tmp/quillane-a1B2c3"), and gives its path; empty, with errno set, when
// it cannot be made.
std::string P_MakePrivateDirectory(const std::string &prefix);
