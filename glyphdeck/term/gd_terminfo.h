// The few terminfo calls the terminal back end makes, behind plain functions:
// the library's header defines a macro for every capability name, which must
// not reach the back end's own code.
#pragma once

#include <string>

// Loads the entry of TERM for the terminal on fd; false when there is none.
bool TI_Load(int fd);
// Frees the loaded entry.
void TI_Unload();
// A string capability, or none when the entry lacks it.
const char *TI_String(const char *name);
// A numeric capability, or -1.
int TI_Number(const char *name);
bool TI_Flag(const char *name);
// A capability with its parameters filled in and its padding left out
// (terminals that need delays are long gone); empty when it is missing.
std::string TI_Format(const char *capability, int p1 = 0, int p2 = 0);
// A capability without parameters, its padding left out.
std::string TI_Plain(const char *name);
