// The journal of a file rewritten in place: its old contents, kept in the
// state directory until the new ones are on disk, so that a save cut short
// can be undone at the next start.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Configuration files are small; a journal claiming more is no journal of
// this program's.
inline constexpr unsigned long long P_JOURNAL_MAX_CONTENTS = 16u << 20;
inline constexpr unsigned long long P_JOURNAL_MAX_PATH = 4096;
// The most bytes a journal can hold: its header, path, checksum and the
// largest contents.
inline constexpr unsigned long long P_JOURNAL_MAX_BYTES =
    P_JOURNAL_MAX_CONTENTS + 8 + 8 * 8 + P_JOURNAL_MAX_PATH + 8;

struct Journal {
    std::string path; // the file's absolute path
    unsigned long long device = 0, inode = 0, owner = 0;
    unsigned long long new_length = 0, new_checksum = 0;
    std::string old_contents;
};

// The journal as it is written: a header (its own checksum last) with the
// path, device, inode and owner, the old length and checksum, the new
// length and checksum, then the old bytes.
std::string P_FormatJournal(const Journal &journal);
// Reads a journal; false for anything torn, damaged or not a journal (a
// wrong checksum, a length that does not match, a relative path).
bool P_ParseJournal(const std::string &bytes, Journal *journal);

// At start-up, before the configuration is read: applies the journals of
// the state directory that belong to one of `paths` (this run's files) and
// pass every check, putting back the old contents of a file whose new ones
// are not whole. Each restore, and each journal left alone, is reported on
// `report`.
void P_RestoreInterruptedSaves(const std::vector<std::string> &paths, FILE *report);
