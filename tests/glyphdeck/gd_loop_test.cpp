// The main loop's waking and painting: watched descriptors (a pipe written
// from another thread), the periodic callback's own deadlines, and painting
// only after input or a change. The watched descriptors and the real X
// display are POSIX cases: on Windows the toolkit alone watches no object
// (the program's wait on handles is tested in tests/platform/windows).
#include "gd_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/xvfb.h"
#endif

using gdtest::ToolkitTest;

namespace {

#ifndef _WIN32
// A pipe whose read end never blocks.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        if (pipe(fds) == 0) {
            fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pipe() {
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    int reader() const { return fds[0]; }
    void put() const {
        const char c = 'x';
        (void)!write(fds[1], &c, 1);
    }
};

#endif

// Asks the loop to end, as the window's close box does, if a test has not
// ended it by itself within a generous time.
class Watchdog {
  public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              for (int i = 0; i < seconds * 100 && !done_; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (!done_) {
                  fired_ = true;
                  gdtest::PushType(SDL_QUIT);
              }
          }) {}
    ~Watchdog() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool fired() const { return fired_; }

  private:
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

#ifndef _WIN32
// The periodic callback of the wake tests: reads one byte per run.
struct Reader {
    int fd = -1;
    int wanted = 0;
    std::atomic<int> taken{0};
    int empty_runs = 0; // runs that found nothing to read
};

void ReadOne(void *data) {
    auto *r = static_cast<Reader *>(data);
    char c;
    if (read(r->fd, &c, 1) == 1) {
        ++r->taken;
    } else {
        ++r->empty_runs;
    }
    GD_TickerUnchanged();
    if (r->taken == r->wanted) {
        GD_LeaveLoop();
    }
}

struct WakeResult {
    int taken = 0;
    int empty_runs = 0;
    bool watchdog_fired = false;
    WaitStats before{}, after{};
};

// Runs the main loop with a periodic callback of a minute that reads the
// pipe, while another thread writes one byte at a time into it, each after
// the previous one was read and the loop had time to go back to sleep.
WakeResult RunPipeWakes(int bytes) {
    WakeResult result;
    Pipe p;
    Reader reader;
    reader.fd = p.reader();
    reader.wanted = bytes;
    GD_OpenWindow("wake");
    GD_WatchDescriptor(p.reader());
    GD_SetTicker(ReadOne, &reader, 60000);
    // Whatever the window's own start brought is handled before counting.
    GD_WaitForInput(200);
    gdtest::DrainInput();
    result.before = GD_GetWaitStats();
    {
        Watchdog watchdog(30);
        std::thread writer([&] {
            for (int i = 0; i < bytes; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                p.put();
                for (int n = 0; n < 10000 && reader.taken <= i; ++n) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (reader.taken <= i) {
                    return; // not read within 10 s: the watchdog ends the loop
                }
            }
        });
        GD_RunLoop();
        watchdog.stop();
        writer.join();
        result.watchdog_fired = watchdog.fired();
    }
    result.after = GD_GetWaitStats();
    result.taken = reader.taken;
    result.empty_runs = reader.empty_runs;
    GD_SetTicker(nullptr, nullptr, 0);
    GD_UnwatchDescriptor(p.reader());
    gdtest::CloseAllWindows();
    gdtest::DrainInput();
    return result;
}

constexpr int kBytes = 8;

TEST(LoopWakeTest, APipeWrittenFromAnotherThreadWakesTheLoopOncePerByte) {
    ASSERT_EQ(GD_Start(), 1);
    const WakeResult r = RunPipeWakes(kBytes);
    GD_Stop();
    EXPECT_FALSE(r.watchdog_fired);
    EXPECT_EQ(r.taken, kBytes);
    // The callback ran only when there was something to read, although its
    // period is a minute: nothing else could end these waits.
    EXPECT_EQ(r.empty_runs, 0);
    EXPECT_EQ(r.after.descriptor_wakes - r.before.descriptor_wakes, uint64_t{kBytes});
}

using test_support::HaveXvfb;

// Starts a private Xvfb server, with or without the server's own key
// repeat; returns its pid and display name.
pid_t StartXvfb(std::string *display, bool server_repeat = true) {
    return test_support::StartXvfb(
        {"-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", server_repeat ? "r" : "-r"},
        display);
}

// The same on a real display, where the wait blocks on the display
// connection and the pipe together. Runs in a child process, so that the
// test program's SDL state stays as it is; the exit status says what failed.
int PipeWakesOnDisplay() {
    alarm(40); // a wait that nothing ends ends the child
    if (GD_Start() != 1) {
        return 10;
    }
    const WakeResult r = RunPipeWakes(kBytes);
    GD_Stop();
    if (r.watchdog_fired || r.taken != kBytes) {
        return 11;
    }
    if (r.after.descriptor_wakes - r.before.descriptor_wakes != uint64_t{kBytes}) {
        return 12;
    }
    if (r.after.polling_waits != r.before.polling_waits) {
        return 13; // it polled instead of blocking
    }
    if (r.after.blocking_waits - r.before.blocking_waits < uint64_t{kBytes}) {
        return 14;
    }
    return 0;
}

// Runs fn in a child with the display and SDL's X11 driver; gives the
// child's wait status.
int StatusOnDisplay(const std::string &display, int (*fn)()) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        _exit(fn());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(LoopWakeTest, OnARealDisplayThePipeEndsABlockingWait) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    std::string display;
    const pid_t server = StartXvfb(&display);
    ASSERT_GT(server, 0);
    const int status = StatusOnDisplay(display, PipeWakesOnDisplay);
    test_support::StopXvfb(server);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A key held down on a real display repeats while a quiet periodic callback
// of a minute is installed: the wait still wakes for SDL's own key repeat.
// The X server repeats nothing here, so no event of its own wakes the wait.
int typed_x = 0;
std::string repeat_flag;

int CountX(Window *, int key, void *) {
    if (key != 'x') {
        return 0;
    }
    if (++typed_x == 5) {
        // Enough: the typist lets go of the key.
        fclose(fopen(repeat_flag.c_str(), "w"));
        GD_LeaveLoop();
    }
    return 1;
}

int KeyRepeatsOnDisplay() {
    alarm(40); // a wait that nothing ends ends the child
    if (GD_Start() != 1) {
        return 10;
    }
    char dir[] = "/tmp/gd-repeat-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        return 11;
    }
    repeat_flag = std::string(dir) + "/enough";
    GD_SetScreenTitle("gd key repeat");
    Window *w = GD_OpenWindow(nullptr);
    GD_HookWindowKeys(w, CountX, nullptr);
    GD_SetTicker([](void *) { GD_TickerUnchanged(); }, nullptr, 60000);
    const std::string script = "xdotool search --sync --name 'gd key repeat' windowfocus --sync "
                               "keydown x; n=0; while [ ! -e '" +
                               repeat_flag +
                               "' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done; "
                               "xdotool keyup x";
    const pid_t typist = fork();
    if (typist == 0) {
        execlp("sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    {
        Watchdog watchdog(20); // a key that never repeats ends here
        GD_RunLoop();
    }
    waitpid(typist, nullptr, 0);
    GD_SetTicker(nullptr, nullptr, 0);
    gdtest::CloseAllWindows();
    GD_Stop();
    std::remove(repeat_flag.c_str());
    rmdir(dir);
    return typed_x >= 5 ? 0 : 12;
}

TEST(LoopWakeTest, AHeldKeyRepeatsUnderAQuietCallback) {
    if (!HaveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    std::string display;
    const pid_t server = StartXvfb(&display, false);
    ASSERT_GT(server, 0);
    const int status = StatusOnDisplay(display, KeyRepeatsOnDisplay);
    test_support::StopXvfb(server);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

class LoopTest : public ToolkitTest {
  protected:
    void TearDown() override {
        for (int fd : watched_) {
            GD_UnwatchDescriptor(fd);
        }
        ToolkitTest::TearDown();
    }
    void Watch(int fd) {
        GD_WatchDescriptor(fd);
        watched_.push_back(fd);
    }

  private:
    std::vector<int> watched_;
};

TEST_F(LoopTest, AReadableDescriptorEndsAWaitOnlyWhileSomeoneReadsIt) {
    Pipe p;
    Watch(p.reader());
    Watch(p.reader()); // watched once all the same
    p.put();
    const WaitStats before = GD_GetWaitStats();
    GD_WaitForInput(0); // would block for ever without the byte
    EXPECT_EQ(GD_GetWaitStats().descriptor_wakes - before.descriptor_wakes, 1u);

    // Without a periodic callback nobody would read it: the loop sleeps on
    // until input comes, here the close request after a while.
    GD_OpenWindow(nullptr);
    const WaitStats loop_before = GD_GetWaitStats();
    {
        Watchdog close_soon(1);
        GD_RunLoop();
    }
    EXPECT_EQ(GD_TopWindow(), nullptr);
    EXPECT_EQ(GD_GetWaitStats().descriptor_wakes, loop_before.descriptor_wakes);

    GD_UnwatchDescriptor(p.reader());
    const uint32_t start = SDL_GetTicks();
    GD_WaitForInput(100);
    EXPECT_GE(SDL_GetTicks() - start, 100u);
    EXPECT_EQ(GD_GetWaitStats().descriptor_wakes, loop_before.descriptor_wakes);
}

TEST_F(LoopTest, AClosedDescriptorIsDroppedInsteadOfEndingEveryWait) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    close(fds[0]);
    Watch(fds[0]);
    const WaitStats before = GD_GetWaitStats();
    for (int i = 0; i < 3; ++i) {
        const uint32_t start = SDL_GetTicks();
        GD_WaitForInput(40);
        EXPECT_GE(SDL_GetTicks() - start, 40u);
    }
    EXPECT_EQ(GD_GetWaitStats().descriptor_wakes, before.descriptor_wakes);
}

#else
class LoopTest : public ToolkitTest {};
#endif

// A periodic callback that notes the clock at each run, asks for its next
// run as the case says and ends the loop after enough runs.
struct Deadlines {
    int run_in = -1; // what it asks for; -1: nothing
    int wanted = 0;
    std::vector<uint32_t> runs;
};

void NoteRun(void *data) {
    auto *d = static_cast<Deadlines *>(data);
    d->runs.push_back(GD_Clock());
    if (d->run_in >= 0) {
        GD_TickerRunIn(d->run_in);
    }
    GD_TickerUnchanged();
    if (static_cast<int>(d->runs.size()) == d->wanted) {
        GD_LeaveLoop();
    }
}

TEST_F(LoopTest, ACallbackRunsAtTheTimeItAsksForWithinItsPeriod) {
    struct Case {
        int period;
        int run_in;
        uint32_t gap; // the least time between two runs
    } cases[] = {
        {60000, 30, 30}, // its own deadline, long before the period
        {25, 60000, 25}, // the period stays the upper bound
        {40, -1, 40},    // saying nothing keeps the period
        {60000, 0, 0},   // at once
    };
    for (const Case &c : cases) {
        GD_OpenWindow(nullptr);
        Deadlines d;
        d.run_in = c.run_in;
        d.wanted = 8;
        GD_SetTicker(NoteRun, &d, c.period);
        // The time asked for before the loop holds for its first wait.
        if (c.run_in >= 0) {
            GD_TickerRunIn(c.run_in);
        }
        bool fired;
        {
            // A wait of the full minute would end only through this.
            Watchdog watchdog(20);
            GD_RunLoop();
            watchdog.stop();
            fired = watchdog.fired();
        }
        EXPECT_FALSE(fired) << c.period << " " << c.run_in;
        ASSERT_EQ(d.runs.size(), 8u) << c.period << " " << c.run_in;
        for (size_t i = 1; i < d.runs.size(); ++i) {
            EXPECT_GE(d.runs[i] - d.runs[i - 1], c.gap) << c.period << " " << c.run_in << " " << i;
        }
        GD_SetTicker(nullptr, nullptr, 0);
        gdtest::CloseAllWindows();
        gdtest::DrainInput();
    }
}

// The loop's painting on the null back end: only the loop's own decisions
// matter here, not a real back end's wait.
class NullLoopTest : public gdtest::NullToolkitTest {};

// A label whose drawings are counted.
int label_draws = 0;
WidgetKind counted_label_kind;
void CountedDraw(Widget *widget) {
    ++label_draws;
    gd_label_kind.draw(widget);
}

Label *MakeCountedLabel(const char *text) {
    Label *label = GD_MakeLabel(text);
    counted_label_kind = gd_label_kind;
    counted_label_kind.draw = CountedDraw;
    label->widget_kind = &counted_label_kind;
    return label;
}

// A periodic callback that runs a script of steps, one per run, each of
// which may look at the screen, change the label and say it changed
// nothing.
struct Script {
    Label *label = nullptr;
    int step = 0;
    std::vector<std::string> seen; // the label's row at each run
    int draws_before_last = 0;
};

GD_InputEvent KeyRelease(int code) {
    GD_InputEvent e{};
    e.type = GD_EventType::Key;
    e.key.symbol = code;
    return e;
}

void ScriptStep(void *data) {
    auto *s = static_cast<Script *>(data);
    s->seen.push_back(gdtest::Text(s->label->x, s->label->y, 5));
    GD_TickerRunIn(0);
    switch (s->step++) {
    case 0:
        GD_Relabel(s->label, "one  "); // says nothing: painted
        break;
    case 1:
        GD_Relabel(s->label, "two  ");
        GD_TickerUnchanged(); // not painted: the screen keeps "one"
        break;
    case 2:
        GD_Relabel(s->label, "three"); // painted
        break;
    case 3:
        GD_Relabel(s->label, "four ");
        GD_TickerUnchanged();
        GD_NullQueueEvent(KeyRelease('a')); // but input follows: painted
        break;
    default:
        if (s->step < 40) {
            GD_TickerUnchanged(); // many quiet runs draw nothing
            s->draws_before_last = label_draws;
        } else {
            GD_LeaveLoop();
        }
        break;
    }
}

TEST_F(NullLoopTest, TheDesktopIsPaintedAfterInputOrAChangeOnly) {
    Window *w = GD_OpenWindow(nullptr);
    Script s;
    s.label = MakeCountedLabel("zero ");
    GD_Append(w, s.label);
    GD_SetTicker(ScriptStep, &s, 60000);
    GD_TickerRunIn(0);
    label_draws = 0;
    GD_RunLoop();
    // The runs asked for came at once: no wait ran out its time (the
    // period of a minute).
    EXPECT_EQ(GD_NullEmptyWaits(), 0);
    ASSERT_GE(s.seen.size(), 6u);
    EXPECT_EQ(s.seen[0], "zero ");
    EXPECT_EQ(s.seen[1], "one  ");
    EXPECT_EQ(s.seen[2], "one  ");
    EXPECT_EQ(s.seen[3], "three");
    EXPECT_EQ(s.seen[4], "four ");
    EXPECT_EQ(s.seen[5], "four ");
    // The first paint, after runs 0 and 2, and after the input of run 3.
    EXPECT_EQ(s.draws_before_last, 4);
}

TEST_F(NullLoopTest, ACallbackThatSaysNothingIsPaintedAfterEveryRun) {
    Window *w = GD_OpenWindow(nullptr);
    GD_Append(w, MakeCountedLabel("plain"));
    int runs = 0;
    GD_SetTicker(
        [](void *data) {
            if (++*static_cast<int *>(data) == 10) {
                GD_LeaveLoop();
            }
        },
        &runs, 1);
    label_draws = 0;
    GD_RunLoop();
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(label_draws, 10); // the first paint and one after each run but the last
}

TEST_F(NullLoopTest, BlinkingCellsChangeUnderAQuietCallback) {
    Window *w = GD_OpenWindow(nullptr);
    Label *blinking = MakeCountedLabel("blink");
    GD_Append(w, blinking);
    blinking->paper = PAL_BLACK + 8; // black with the blink flag
    GD_SetTicker([](void *) { GD_TickerUnchanged(); }, nullptr, 100000);
    gdnull::UseQuittingClock();
    GD_NullReset();
    label_draws = 0;
    GD_RunLoop(); // ends with the close request at 2 s
    EXPECT_EQ(GD_TopWindow(), nullptr);
    // Drawn once, yet the blinking cells were presented again at new phases.
    EXPECT_EQ(label_draws, 1);
    const int phases = gdtest::BlinkPhasesPresented();
    EXPECT_GE(phases, 3);
    EXPECT_LE(phases, 9);
}

} // namespace
