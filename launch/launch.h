// Running the game: its arguments go through a response file in the
// temporary directory, and the setup tool waits until the game ends.
#pragma once

#include <cstdio>
#include <string>

#include "glyphdeck/gd_widget.h"

struct WindowAction;

struct LaunchRequest {
    std::string path; // the response file
    FILE *file;       // open for writing until the game is run
    // Why the game cannot be given these arguments (an argument the game
    // would not read back as it was); empty while it can.
    std::string refusal;
};

// A new heap string: the temporary directory, the path separator and
// `name`. The directory is P_TempDirectory's (p_temp.h): on POSIX systems
// the first of TEMP, TMPDIR and XDG_RUNTIME_DIR that is set and not empty,
// without any a new one under /tmp that only this user may enter, made on
// first use and removed as soon as the files of the launch (or test run)
// are gone; on Windows the user's temporary directory.
char *EX_TempPath(const char *name);

// Creates the response file; nullptr (nothing shown, reason on standard error naming the path) when
// it cannot be created.
LaunchRequest *EX_TryNewLaunch();
// Shows the message box, titled `title`, that says the response file could
// not be created, naming its path: what every start does when
// EX_TryNewLaunch gives nullptr.
void EX_ShowResponseFileRefused(const char *title);
// Creates the response file "quillane.rsp" in the temporary directory;
// ends the process with status -1 if it cannot be created.
LaunchRequest *EX_NewLaunch();
// Writes one formatted line (ended as the system ends text lines: a carriage
// return and a line feed on Windows), in the text the game reads (P_TextForGame, the
// ANSI code page on Windows); an argument on it that the game's character
// set cannot spell is taken as a path and given in the form the game can
// open (P_PathForGame: its short form on Windows). A line that would hold a
// line feed, or an argument with no such form, is not written: the request
// is refused instead (see `refusal`).
void EX_AddArg(LaunchRequest *request, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Passes the setup tool's own arguments on, one a line, quoting those that
// hold white space and writing an empty one as "". An argument holding a
// line feed or a double quote cannot reach the game intact: the request is
// refused instead, naming it. An option named by `left_out` (compared as
// options are, ignoring case) is not passed on, nor the value after it.
void EX_AddOwnArgs(LaunchRequest *request, const char *left_out = nullptr);
// Removes the response file and frees a request that will not be run.
void EX_CancelLaunch(LaunchRequest *request);

// The text with every line longer than a message box can show on the
// screen (76 characters) broken into lines that fit, after a path
// separator where one lies in the second half of the line: a long path
// would otherwise push the box, and the rest of its text, off the screen.
std::string EX_FitToScreen(const std::string &text);

// Saves the configuration, the screen painted while another program's save
// of the same files is waited for. When a file is not saved (refused or
// failed), shows the box "Settings not saved" naming each file and the
// reason, with the buttons "Go back" and `go_on_label`, and gives false:
// `go_on` runs when the user takes the second, `gone_back` (if any) when
// the box is closed otherwise; both get `data`. The toolkit must be running.
bool EX_SaveConfiguration(const char *go_on_label, GD_SignalCallback go_on, void *data,
                          GD_SignalCallback gone_back = nullptr);

// The one way to start the game. Checks that `executable` (a file name) exists beside the setup
// tool and may be run, and that the game can read its own path and the response file's (see
// EX_RunGame), then saves the configuration; when not, shows a message box naming the path, removes
// the response file, frees the request and returns false: the caller stays in its window. When the
// save fails, the "Settings not saved" box lets the user go back (the request is then given up) or
// start the game with the settings on disk; false meanwhile. Otherwise closes the screen (GD_Stop),
// flushes standard output, runs the game, waits for it, removes the response file and ends the
// process with status 0 whatever the game returned; only a failed start says why on standard error
// and ends with a non-zero status. Never returns true. A request refused by EX_AddArg or
// EX_AddOwnArgs shows its reason in the message box and is not run either.
bool EX_StartGame(LaunchRequest *request, const char *executable);
// Runs the game `executable` (a file name) beside the setup tool with the
// response file, waits for it, removes the file and frees the request. The
// game's path and the response file's reach it as P_PathForGame gives them
// (on Windows in the ANSI code page, or in their short form). Gives the
// game's exit status, or -1 if it did not start or its status cannot be
// read; `start_error`, when given, receives why it did not start (an errno
// value: EILSEQ when a path has no form the game could read; 0 when it
// started).
int EX_RunGame(LaunchRequest *request, const char *executable, int *start_error = nullptr);

// The path at which the game `executable` is looked for: beside the setup
// tool. Empty when the setup tool's own path cannot be told.
std::string EX_GamePath(const char *executable);

// The "Test" action of the control pages (key t): runs the game `executable`
// (a file name that outlives the action) with temporary copies of the
// current settings, then returns to the page.
WindowAction *EX_NewTestAction(const char *executable);
void EX_TestControls(const char *executable);
