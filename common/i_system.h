// Fatal error reporting.
#pragma once

// Writes the formatted message to standard error, shows it in a message box
// unless "-nogui" was given (this platform has none: standard error only),
// shuts SDL down and ends the process with status -1. Never returns.
[[noreturn]] void I_Error(const char *format, ...) __attribute__((format(printf, 1, 2)));
