// The program-wide argument vector, with response files expanded.
#pragma once

#include <cstddef>
#include <vector>

extern int arg_count;
extern char **arg_list;

// Index of the first argument from 1 on that equals `name` ignoring ASCII
// case and has at least `following` arguments after it; 0 if there is none.
int M_FindArg(const char *name, int following);
// 1 if the option is present (no values required), else 0.
int M_HasArg(const char *name);
// Replaces every "@file" argument by the arguments the file holds.
void M_ExpandResponseFiles();

// Splits the contents of a response file (with one spare byte behind its
// `length` bytes) into arguments in place, appending them to `out`; false
// when a quote is not closed before a line feed or the end.
bool M_TokeniseResponseText(char *text, size_t length, std::vector<char *> &out);
