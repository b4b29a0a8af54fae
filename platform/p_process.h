// Running another program and finding our own.
#pragma once

#include <string>

// The full path of the running executable (empty if it cannot be told). On
// Windows from the system's wide form, of any length.
std::string P_OwnExecutablePath();

// What lies at the path a program is to be started from.
enum class ProgramFile {
    runnable,     // a regular file this user may run
    missing,      // nothing there
    not_a_file,   // a directory or another kind of file
    not_runnable, // a file this user may not run (POSIX systems only)
};
ProgramFile P_CheckProgramFile(const std::string &path);

// Starts `program` with the single argument `argument`, without a shell, and
// waits for it alone. Both are text as the program reads it: on Windows in
// the ANSI code page, as P_TextForGame and P_PathForGame give it (see
// p_charset.h), since a game with a narrow `main` reads its command line so.
// Gives its exit status, or -1 when it did not start or its status cannot be
// told; when it did not start and `start_error` is given, that receives the
// reason (an errno value; 0 when it started).
//
// On POSIX systems the program inherits standard input, output and error and
// no other descriptor, and starts with every signal at its default action and
// none blocked; one ended by a signal gives -1. A terminal the setup tool
// draws on is handed back for the run and taken again after it
// (p_terminal.h). An ending signal (SIGHUP, SIGINT, SIGQUIT, SIGTERM; see
// p_signals.h) sent to the setup tool meanwhile is passed on to the program
// and the wait goes on; one the kernel sent to the whole process group
// (Ctrl+C, a closed terminal's SIGHUP when the setup tool does not lead its
// session) has reached the program already and is not sent twice. The caller
// then cleans up and calls P_EndIfSignalled.
//
// On Windows the command line is the program's path and the argument, each
// in double quotes, and the program inherits the three standard handles and
// no other. The status is read once, after the program has ended, so that a
// status of 259 (which the system also uses for "still running") is given as
// it is. The thread's window messages are handled meanwhile, the keys and
// mouse buttons pressed at its windows dropped (their releases go through),
// so that a window left open (the test run's) goes on answering the system. Ctrl+C or Ctrl+Break at
// the console the setup tool was started from does not end it at once: it becomes the ending signal
// (P_EndingSignal), and the wait goes on until the program, a window program
// the console does not reach, has ended. (The console's closing ends the
// setup tool whatever it does: the system decides so.)
int P_RunAndWait(const std::string &program, const std::string &argument,
                 int *start_error = nullptr);

// The signal that asked the setup tool to end during the last P_RunAndWait,
// or 0.
int P_EndingSignal();

// Ends the process by that signal, if there was one; otherwise returns.
void P_EndIfSignalled();
