// The expansion of response files into the argument vector.
#pragma once

#include <cstddef>
#include <vector>

// Replaces every "@file" argument by the arguments the file holds.
void M_ExpandResponseFiles();

// Splits the contents of a response file (with one spare byte behind its
// `length` bytes) into arguments in place, appending them to `out`; false
// when a quote is not closed before a line feed or the end.
bool M_TokeniseResponseText(char *text, size_t length, std::vector<char *> &out);
