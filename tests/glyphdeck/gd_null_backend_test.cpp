// The null back end: what tests of the layers above rely on.
#include "glyphdeck/gd_null_backend.h"

#include "glyphdeck/gd_keys.h"
#include "glyphdeck/gd_video.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace {

// The back end's records are reached through free functions, not an object, so tests share them.
// Clearing them on both sides of a test keeps one test's presents, queue and counts out of the
// next.
class NullBackend : public testing::Test {
  protected:
    void SetUp() override {
        // A failed start ends the set-up here and the test body is skipped.
        ASSERT_EQ(gd_null_backend.start(), 1);
        GD_NullReset();
    }
    void TearDown() override {
        GD_NullReset();
        gd_null_backend.stop();
    }
};

TEST_F(NullBackend, RecordsEveryPresentWhole) {
    std::vector<uint8_t> cells(GD_COLUMNS * GD_ROWS * 2, 0);
    cells[0] = 'A';
    cells[1] = 0x1F;
    // The values after the buffer all differ, so two fields stored in each other's place would
    // fail a check below.
    const GD_Frame frame{cells.data(), 2, 3, 10, 4, 1, 5, 6, 7};
    gd_null_backend.present(&frame);
    // The buffer changes between the two presents: a record that kept only the pointer would read
    // 'B' in both.
    cells[0] = 'B';
    gd_null_backend.present(&frame);

    const std::vector<NullPresent> &p = GD_NullPresents();
    ASSERT_EQ(p.size(), 2u);
    // The rectangle starts at column 2, row 3, so it leaves out part of the screen, yet the record
    // holds the full buffer.
    EXPECT_EQ(p[0].cells.size(), cells.size());
    EXPECT_EQ(p[0].cells[0], 'A') << "a copy, not the caller's buffer";
    EXPECT_EQ(p[0].cells[1], 0x1F);
    EXPECT_EQ(p[1].cells[0], 'B');
    EXPECT_EQ(p[0].left, 2);
    EXPECT_EQ(p[0].top, 3);
    EXPECT_EQ(p[0].right, 10);
    EXPECT_EQ(p[0].bottom, 4);
    EXPECT_EQ(p[0].blink_hidden, 1);
    EXPECT_EQ(p[0].cursor_x, 5);
    EXPECT_EQ(p[0].cursor_y, 6);
    EXPECT_EQ(p[0].focus_row, 7);
}

TEST_F(NullBackend, ReplaysQueuedInputInOrder) {
    GD_NullQueueKey(KEY_TAB, GD_MOD_SHIFT);
    GD_NullQueueClick(GD_CLICK_RIGHT, 12, 3);
    GD_NullQueueKey('a');

    GD_InputEvent e{};
    ASSERT_EQ(gd_null_backend.next_event(&e), 1);
    EXPECT_EQ(e.type, GD_EventType::Key);
    EXPECT_EQ(e.code, KEY_TAB);
    EXPECT_EQ(e.key.pressed, 1);
    // The modifiers go with the event last taken, not the one last queued: 'a' is already queued
    // without any, yet Shift is reported until 'a' is taken.
    EXPECT_EQ(gd_null_backend.modifiers(), GD_MOD_SHIFT);

    ASSERT_EQ(gd_null_backend.next_event(&e), 1);
    EXPECT_EQ(e.type, GD_EventType::Click);
    EXPECT_EQ(e.code, GD_CLICK_RIGHT);
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 3);

    ASSERT_EQ(gd_null_backend.next_event(&e), 1);
    EXPECT_EQ(e.code, 'a');
    EXPECT_EQ(gd_null_backend.modifiers(), 0u);
    // An empty queue gives 0, which ends a reading loop.
    EXPECT_EQ(gd_null_backend.next_event(&e), 0);
}

#ifndef _WIN32
// The watched object is a pipe. On Windows the toolkit alone watches no
// object (its fallback wait only sleeps); the program's wait on handles,
// which it hands the toolkit, is tested in tests/platform/windows.
TEST_F(NullBackend, TheWaitEndsForQueuedInputWatchedObjectsOrItsTimeOut) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    GD_Watched watched{p[0], 0};

    // Nothing is in the pipe yet, so only this key can end the wait below, which has no time
    // limit.
    GD_NullQueueKey(KEY_ENTER);
    EXPECT_EQ(gd_null_backend.wait(&watched, 1, -1), GD_WAIT_INPUT);
    GD_InputEvent e{};
    // The key has to leave the queue, or the next wait would end for input again instead of timing
    // out.
    gd_null_backend.next_event(&e);

    EXPECT_EQ(gd_null_backend.wait(&watched, 1, 10), GD_WAIT_TIMEOUT);
    EXPECT_EQ(watched.ready, 0);
    // With no limit and nothing to wait for, it comes back rather than hang.
    EXPECT_EQ(gd_null_backend.wait(nullptr, 0, -1), GD_WAIT_TIMEOUT);
    // Counts the two waits that timed out; the first, ended by the key, is not among them.
    EXPECT_EQ(GD_NullEmptyWaits(), 2);

    // This byte is never read, so the pipe stays readable until it is closed.
    ASSERT_EQ(write(p[1], "x", 1), 1);
    EXPECT_EQ(gd_null_backend.wait(&watched, 1, -1), GD_WAIT_WATCHED);
    EXPECT_EQ(watched.ready, 1);

    close(p[0]);
    close(p[1]);
    // The descriptor number is now stale. The wait still reports a watched object, and ready goes
    // from 1 to -1, which lets the caller tell closed from readable.
    EXPECT_EQ(gd_null_backend.wait(&watched, 1, 10), GD_WAIT_WATCHED);
    EXPECT_EQ(watched.ready, -1) << "a closed object is reported, not waited on";
}
#endif

TEST_F(NullBackend, RemembersWhatTheLayersAboveSet) {
    gd_null_backend.set_title("Vorl setup");
    gd_null_backend.set_text_input(0);
    EXPECT_EQ(gd_null_backend.open_address("https://example.invalid/setup"), 1);
    EXPECT_EQ(GD_NullTitle(), "Vorl setup");
    EXPECT_EQ(GD_NullTextInput(), 0);
    ASSERT_EQ(GD_NullOpenedAddresses().size(), 1u);
    EXPECT_EQ(GD_NullOpenedAddresses()[0], "https://example.invalid/setup");

    GD_NullReset();
    EXPECT_TRUE(GD_NullPresents().empty());
    EXPECT_EQ(GD_NullTitle(), "");
    // A reset turns text input back on rather than leaving the 0 set above.
    EXPECT_EQ(GD_NullTextInput(), 1);
}

} // namespace
