// The addresses of the windows' help pages.
#pragma once

// The whole address of a help page ("setup", "setup-display", ...). The text
// lives until the process ends, as a window's help page must.
const char *SU_HelpAddress(const char *page);
