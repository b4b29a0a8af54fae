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
