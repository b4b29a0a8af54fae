// Replacing files without ever losing the ones that were there.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class ReplaceOutcome {
    written, // the file now holds the contents, on disk
    refused, // the file may not be written now: it was left untouched
    failed,  // writing failed: the old file is still there, intact
};

struct ReplaceResult {
    ReplaceOutcome outcome;
    int error; // why it was refused or failed (an errno value); 0 if written
    // Why, when an errno value would not say it (another program saving the
    // file); null otherwise.
    const char *why = nullptr;
};

// The texts of the refusals that no errno value names.
inline constexpr char P_SAVE_BUSY[] = "another program is saving this file";
inline constexpr char P_NO_JOURNAL[] =
    "it can only be rewritten in place, and no journal of its old contents can be kept";
// Windows: a file marked read-only (the mark is left as it is), and one that
// another program holds open so that it cannot be replaced.
inline constexpr char P_READ_ONLY[] = "the file is marked read-only";
inline constexpr char P_FILE_IN_USE[] = "another program has this file open";

// One file to replace and, afterwards, what became of it.
struct FileReplacement {
    std::string path;
    std::string contents;
    ReplaceResult result{ReplaceOutcome::failed, EIO};
};

// Called again and again (it may wait up to some 20 ms) while a save waits
// for another program's.
using P_SaveWaitCallback = void (*)(void *data);

// Writes each file's contents over it so that a crash or a full disk never
// leaves it torn, as a set: the new copies of all of them are written and
// flushed before any takes its file's place.
//
// A file is replaced by a new copy beside it (marked as this program's in
// its name), flushed to disk, given the old file's permissions, owner and
// group, and renamed over it; the directory is flushed too. When the path
// is a symbolic link, the file it points to is replaced and the link stays.
// Where no copy can take the file's place (a second hard link, a directory
// that may not be written, a file of another owner that a copy could not
// keep), the file is rewritten in place: its old contents are first kept in
// a journal in the state directory (see p_journal.h), removed once the new
// ones are on disk; without a journal it is refused.
//
// Each file is locked in the state directory for the save (see StateLock),
// waiting up to 2 s for another program's save to end, calling `wait`
// meanwhile; then it is refused (P_SAVE_BUSY). Holding the lock, copies of
// interrupted earlier saves of it are removed. Entries naming one file get
// their contents written one after the other into it, once.
//
// A file that this user may not open for writing (or not read, where it is
// rewritten in place), a new file in a directory it may not write, a file
// system mounted read-only, a loop of symbolic links and a path whose state
// cannot be told for lack of permission are refused.
void P_ReplaceFiles(std::vector<FileReplacement> &files, P_SaveWaitCallback wait = nullptr,
                    void *wait_data = nullptr);
// The same for one file.
ReplaceResult P_ReplaceFileContents(const char *path, const std::string &contents);

// Opens a configuration file for reading ("rb"), or null. Only a regular
// file is opened, without blocking on a pipe or a device (`*not_regular`
// set then). On Windows the file stays open to other programs' saves: they
// may replace it meanwhile.
FILE *P_OpenRegularFile(const char *path, bool *not_regular);

// Whether something is there at `path` that can be opened (a directory
// counts), without blocking on a pipe.
bool P_PathOpens(const char *path);

// Makes a directory (others may list it); false with errno.
bool P_MakeDirectory(const char *path);

// Removes a file; false with errno.
bool P_RemoveFile(const char *path);

// Creates a file that only this user can read and write, at a path in a
// directory others may write to: an entry already there is removed first
// only when it belongs to this user, and the new file is never reached
// through a link. Null when the file cannot be created that way.
FILE *P_CreatePrivateFile(const char *path);

// Appends what is left to read of `fd` to `out`; false with errno on
// failure, and with EFBIG once `out` would grow past `limit`.
bool P_ReadAll(int fd, std::string &out, size_t limit = SIZE_MAX);

// Writes all of `contents` to `fd`; false with errno on failure.
bool P_WriteAll(int fd, const std::string &contents);

// The absolute path of the file that a chain of symbolic links from `path`
// ends at, even when that file does not exist yet.
std::string P_AbsoluteTarget(const std::string &path);

// The steps of a save and of a restore at which a test may stop the
// process, to see what a crash there leaves.
enum class SaveStage {
    copies_written,    // every new copy written and flushed, none renamed
    journal_written,   // an in-place rewrite's journal on disk
    target_truncated,  // the file emptied for its rewrite in place
    target_written,    // the new contents flushed, the journal still there
    restore_truncated, // a restore at start-up has emptied the file
};
void P_SetSaveStageHook(void (*hook)(SaveStage stage));
void P_ReachedSaveStage(SaveStage stage);

// Makes a new directory that only this user may enter, named `prefix`
// followed by six random characters (`prefix` "/tmp/quillane-" gives
// "/tmp/quillane-a1B2c3"), and gives its path; empty, with errno set, when
// it cannot be made.
std::string P_MakePrivateDirectory(const std::string &prefix);
