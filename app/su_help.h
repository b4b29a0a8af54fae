// The addresses of the windows' help pages.
#pragma once

#include <string>

// The whole address of a help page ("setup", "setup-display", ...).
std::string SU_HelpAddress(const char *page);
