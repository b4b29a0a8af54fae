// Running the game: its arguments go through a response file in the
// temporary directory, and the setup tool waits until the game ends.
#pragma once

#include <cstdio>
#include <string>

struct WindowAction;

struct LaunchRequest {
    std::string path; // the response file
    FILE *file;       // open for writing until the game is run
};

// A new heap string: the temporary directory (TEMP, else TMPDIR, else "."),
// the path separator and `name`.
char *EX_TempPath(const char *name);

// Creates the response file "quillane.rsp" in the temporary directory;
// ends the process with status -1 if it cannot be created.
LaunchRequest *EX_NewLaunch();
// Writes one formatted line.
void EX_AddArg(LaunchRequest *request, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Passes the setup tool's own arguments on, one a line, quoting those that
// hold white space.
void EX_AddOwnArgs(LaunchRequest *request);
// Runs the game `executable` (a file name) beside the setup tool with the
// response file, waits for it, removes the file and frees the request. Gives
// the game's exit status, or -1 if it did not start or its status cannot be
// read.
int EX_RunGame(LaunchRequest *request, const char *executable);

// The "Test" action of the control pages (key t): runs the game `executable`
// (a file name that outlives the action) with temporary copies of the
// current settings, then returns to the page.
WindowAction *EX_NewTestAction(const char *executable);
void EX_TestControls(const char *executable);
