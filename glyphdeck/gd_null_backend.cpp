/*
 * Stands in for a display with a back end that only keeps records. Events queued through the
 * GD_Null functions come out of null_next_event in order, and frames, title, text mode and
 * addresses are stored for the caller to inspect. Everything lives in one state object, which
 * GD_NullReset replaces.
 */
#include "glyphdeck/gd_null_backend.h"

#include "glyphdeck/gd_system.h"
#include "glyphdeck/gd_video.h"

#include <chrono>
#include <deque>

namespace {

struct NullState {
    bool started = false;
    std::deque<GD_InputEvent> queue;
    std::vector<NullPresent> presents;
    std::string title;
    int text_input = 1;
    uint32_t modifiers = 0;
    std::vector<std::string> addresses;
    int empty_waits = 0;
    int pointer_x = 0; // the cell of the last click or motion replayed
    int pointer_y = 0;
};
NullState state;

int null_start() {
    state.started = true;
    return 1;
}

void null_stop() {
    state.started = false;
}

void null_present(const GD_Frame *frame) {
    if (frame == nullptr || frame->cells == nullptr) {
        return;
    }
    NullPresent p;
    // The cells are copied, so the record outlives the caller's frame. The whole grid is kept, two
    // elements per cell, whatever bounds the frame gives.
    p.cells.assign(frame->cells, frame->cells + GD_COLUMNS * GD_ROWS * 2);
    p.left = frame->left;
    p.top = frame->top;
    p.right = frame->right;
    p.bottom = frame->bottom;
    p.blink_hidden = frame->blink_hidden;
    p.cursor_x = frame->cursor_x;
    p.cursor_y = frame->cursor_y;
    p.focus_row = frame->focus_row;
    state.presents.push_back(std::move(p));
}

int null_next_event(GD_InputEvent *event) {
    if (state.queue.empty()) {
        return 0;
    }
    *event = state.queue.front();
    state.queue.pop_front();
    // Modifiers and pointer change when an event is taken, not when it is queued, so they match
    // the event being handled. Motion leaves the modifiers as they were.
    if (event->type == GD_EventType::Key || event->type == GD_EventType::Click) {
        state.modifiers = event->key.modifiers;
    }
    if (event->type == GD_EventType::Click || event->type == GD_EventType::Motion) {
        state.pointer_x = event->x;
        state.pointer_y = event->y;
    }
    return 1;
}

// Queued input ends the wait at once; otherwise the watched objects are
// waited on for real (the system's wait, without window input), so that
// tests of the loop's sockets still work. With no time-out and nothing to
// watch the wait returns rather than block forever.
int null_wait(GD_Watched *watched, int count, int timeout_ms) {
    // Cleared before the early return, so a wait ended by queued input leaves no old ready marks.
    for (int i = 0; i < count; ++i) {
        watched[i].ready = 0;
    }
    if (!state.queue.empty()) {
        return GD_WAIT_INPUT;
    }
    // A time-out of -1 with no objects becomes 0; with one object it stays -1 and the wait lasts
    // until that object ends it.
    const int limit = (timeout_ms < 0 && count == 0) ? 0 : timeout_ms;
    GD_System().wait(watched, count, GD_NO_WINDOW_INPUT, limit);
    // An object found closed ends the wait as well, so that it is dropped.
    for (int i = 0; i < count; ++i) {
        if (watched[i].ready != 0) {
            return GD_WAIT_WATCHED;
        }
    }
    // Reached only when neither queued input nor a watched object ended the wait.
    ++state.empty_waits;
    return GD_WAIT_TIMEOUT;
}

void null_set_title(const char *title) {
    state.title = title != nullptr ? title : "";
}

uint32_t null_modifiers() {
    return state.modifiers;
}

void null_set_text_input(int on) {
    state.text_input = on;
}

int null_open_address(const char *address) {
    // The address is only recorded, and success is reported without opening anything.
    state.addresses.emplace_back(address != nullptr ? address : "");
    return 1;
}

void null_pointer(int *x, int *y) {
    *x = state.pointer_x;
    *y = state.pointer_y;
}

// It knows no keyboard.
unsigned null_layout_character(int) {
    return 0;
}

uint32_t null_clock() {
    using namespace std::chrono;
    // The count is cut to 32 bits and wraps after about 49 days, so times must be compared by
    // their difference, as the main loop's deadline is.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// The entries are matched to GD_Backend's members by position, so their order must follow that
// struct.
const GD_Backend gd_null_backend = {
    "null",
    null_start,
    null_stop,
    null_present,
    null_next_event,
    null_wait,
    null_set_title,
    null_modifiers,
    null_set_text_input,
    null_open_address,
    null_pointer,
    null_clock,
    null_layout_character,
    nullptr,
    nullptr,
};

void GD_NullQueueEvent(const GD_InputEvent &event) {
    state.queue.push_back(event);
}

void GD_NullQueueKey(int code, uint32_t modifiers) {
    GD_InputEvent e{};
    e.type = GD_EventType::Key;
    e.code = code;
    e.key.symbol = code;
    e.key.modifiers = modifiers;
    // GD_NextInput returns a code only for a pressed key. No release is queued after it.
    e.key.pressed = 1;
    GD_NullQueueEvent(e);
}

void GD_NullQueueClick(int code, int x, int y) {
    // The zeroed key record means that taking this click also clears the modifiers.
    GD_InputEvent e{};
    e.type = GD_EventType::Click;
    e.code = code;
    e.x = x;
    e.y = y;
    GD_NullQueueEvent(e);
}

// Refers to the live list: later presents add to it and may move its elements, and a reset empties
// it.
const std::vector<NullPresent> &GD_NullPresents() {
    return state.presents;
}

const std::string &GD_NullTitle() {
    return state.title;
}

int GD_NullTextInput() {
    return state.text_input;
}

const std::vector<std::string> &GD_NullOpenedAddresses() {
    return state.addresses;
}

int GD_NullEmptyWaits() {
    return state.empty_waits;
}

void GD_NullReset() {
    // Whether the back end is started survives the reset, since clearing the records does not stop
    // it. The text mode returns to 1.
    const bool started = state.started;
    state = NullState{};
    state.started = started;
}
