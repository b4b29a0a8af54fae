// Running another program and finding our own.
#pragma once

#include <string>

// The full path of the running executable (empty if it cannot be told).
std::string P_OwnExecutablePath();

// Starts `program` with the single argument `argument`, without a shell, and
// waits for it alone. It inherits standard input, output and error and no
// other descriptor, and starts with every signal at its default action and
// none blocked. A terminal the setup tool draws on is handed back for the
// run and taken again after it (p_terminal.h). Gives its exit status, or -1
// when it did not start or was ended by a signal; when it did not start and
// `start_error` is given, that receives the reason (an errno value; 0 when
// it started).
//
// An ending signal (SIGHUP, SIGINT, SIGQUIT, SIGTERM; see p_signals.h) sent
// to the setup tool meanwhile is passed on to the program and the wait goes
// on; one the kernel sent to the whole process group (Ctrl+C, a closed
// terminal's SIGHUP when the setup tool does not lead its session) has
// reached the program already and is not sent twice. The caller then cleans
// up and calls P_EndIfSignalled.
int P_RunAndWait(const std::string &program, const std::string &argument,
                 int *start_error = nullptr);

// The signal that asked the setup tool to end during the last P_RunAndWait,
// or 0.
int P_EndingSignal();

// Ends the process by that signal, if there was one; otherwise returns.
void P_EndIfSignalled();
