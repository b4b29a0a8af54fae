// The expansion of response files into the argument vector.
#pragma once

#include <cstddef>
#include <vector>

#include <string>

// Replaces every "@file" argument by the arguments the file holds. A file
// that cannot be opened ends the process with status 1; one that cannot be
// read whole, is badly quoted or names itself (directly or through others)
// is fatal.
void M_ExpandResponseFiles();

enum class ExpandFailure {
    none,
    missing, // a response file could not be opened
    fatal,   // unreadable, badly quoted, self-including or too many
};

// The expansion itself, reporting instead of ending the process: on a
// failure it stops there, with the message in `message` (for `fatal`).
ExpandFailure M_TryExpandResponseFiles(std::string *message);

// Frees everything the expansions made. The argument vector must be set
// anew before it is used again (the fuzzer's reset between inputs).
void M_ReleaseResponseFiles();

// The most response files one start-up expands, counting each time a file
// is named: far more than any command line needs.
inline constexpr int RESPONSE_FILE_LIMIT = 1000;

// Splits the contents of a response file (with one spare byte behind its
// `length` bytes) into arguments in place, appending them to `out`; false
// when a quote is not closed before a line feed or the end.
bool M_TokeniseResponseText(char *text, size_t length, std::vector<char *> &out);
