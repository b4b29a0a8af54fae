// A back end that shows nothing and reads nothing: it records every present
// and replays the input a test queues, so that the toolkit's tests need no
// display and no event queue of a real back end.
#pragma once

#include "glyphdeck/gd_backend.h"

#include <cstdint>
#include <string>
#include <vector>

extern const GD_Backend gd_null_backend;

// One recorded present: the whole screen as it was handed over.
struct NullPresent {
    std::vector<uint8_t> cells;
    int left, top, right, bottom;
    int blink_hidden;
    int cursor_x, cursor_y;
    int focus_row;
};

// Queues input for next_event, in order.
void GD_NullQueueEvent(const GD_InputEvent &event);
// A key press of that code (symbol the same, not a release).
void GD_NullQueueKey(int code, uint32_t modifiers = 0);
void GD_NullQueueClick(int code, int x, int y);

const std::vector<NullPresent> &GD_NullPresents();
// What the layers above last set.
const std::string &GD_NullTitle();
int GD_NullTextInput();
const std::vector<std::string> &GD_NullOpenedAddresses();
// How many waits found nothing queued and no watched object ready within
// their time-out (a wait with no limit then returns at once).
int GD_NullEmptyWaits();
// Forgets all of the above and empties the queue.
void GD_NullReset();
