// The terminal back end: the cell screen drawn with terminfo's sequences in
// the terminal the program runs in, keys and mouse reports read from it.
#pragma once

#include "glyphdeck/gd_backend.h"

#include <cstdint>

extern const GD_Backend gd_term_backend;

// The terminal to use: input and output descriptors (standard input and
// output unless set before start). The terminal type is TERM's.
void GD_TermUseDescriptors(int input_fd, int output_fd);

// Puts the terminal back as it was found: mouse reports off, the normal
// screen (or a cleared one), the saved modes. Safe to call from a signal
// handler: it only writes bytes prepared at start and sets the modes. Does
// nothing while the terminal is not in the back end's modes.
void GD_TermRestore();

// After a start that failed: one line (ending in a newline) saying why the
// terminal could not carry the screen; none after one that worked.
const char *GD_TermStartFailure();
// Whether a start would find a terminal it can use (the descriptors in use,
// TERM and its terminfo entry), without taking the terminal.
bool GD_TermCouldStart();

// Whether the terminal back end is running (started and not stopped): the
// one question the layers above ask where a terminal needs another answer
// than a window (no window icon, no keyboard grab, no display modes).
bool GD_TermRunning();

// Hands the terminal to another program (a game started meanwhile): restores
// it as GD_TermRestore does, and resuming after Ctrl+Z leaves it so. Safe to
// call from a signal handler. Does nothing while not running.
void GD_TermHandOver();
// Takes the terminal back after GD_TermHandOver: the back end's modes again,
// input typed meanwhile dropped, and the next present lays the screen out
// anew and draws it whole. Does nothing unless handed over.
void GD_TermTakeBack();

// How long an incomplete key sequence (a lone Escape) waits for its rest.
constexpr int GD_TERM_ESCAPE_WAIT_MS = 50;
void GD_TermSetEscapeWait(int ms);

// Figures of the output, for tests and benchmarks.
struct TermStats {
    uint64_t bytes_written; // everything written to the terminal
    uint64_t presents;      // presents that wrote anything
    uint64_t cells_written; // cells drawn
    uint64_t last_present_bytes;
    int columns, rows;      // the terminal's size
    int origin_x, origin_y; // where screen cell (0, view_top) is drawn
    int view_top;           // first screen row shown
    int view_rows;          // screen rows shown (25, or 24)
    int too_small;          // 1 while only the size message is shown
    uint64_t wakeups;       // times the wait came back from blocking
};
const TermStats &GD_TermGetStats();
