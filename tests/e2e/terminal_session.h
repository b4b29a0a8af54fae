// One run of the real program in a terminal: a tmux server of the test's
// own with one window of a chosen size, an interactive shell in it, and the
// program started from that shell as a user would start it (a job of its
// own, in the foreground). Its screen is read from the screen dump as the
// other end-to-end tests read it; the pane, its modes and its alternate
// screen are read through tmux; keys are typed with tmux's send-keys (or,
// with a display, into the program's window).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/session.h"
#include "support/test_support.h"

namespace e2e {

// What the terminal was like once the program had ended, before the shell
// could put anything back: `stty -a` run right after it, and whether the
// pane still showed the alternate screen.
struct TerminalState {
    std::string stty;
    bool alternate_screen = true;

    bool Has(const std::string &mode) const {
        const std::string padded = " " + stty + " ";
        for (const char *after : {" ", ";", "\n"}) {
            for (const char *before : {" ", "\n"}) {
                if (padded.find(before + mode + after) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }
    // Canonical input, echo and the keys' signals on, and the normal screen:
    // a shell prompt works again.
    bool Sane() const { return Has("icanon") && Has("echo") && Has("isig") && !alternate_screen; }
};

// The stand-in game of terminal launches (tests/e2e/terminal_game.cpp).
inline const char *TerminalGamePath() {
    return QUILLANE_TERMINAL_GAME;
}

// The name tmux gives a key xdotool names `key` (the same for most).
inline std::string TmuxKeyName(const std::string &key) {
    if (key == "Return") {
        return "Enter";
    }
    if (key == "space") {
        return "Space";
    }
    if (key == "BackSpace") {
        return "BSpace";
    }
    return key;
}

class TerminalSession {
  public:
    struct Options {
        int columns = 80;
        int rows = 25;
        // An X server of the session's own, named in DISPLAY; without one
        // DISPLAY is not set.
        bool display = false;
        bool with_game = true;
    };

    explicit TerminalSession(const Options &options) : program_(bin_ / "quillane-setup") {
        static int sessions = 0;
        socket_ = "qt-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
        if (options.display) {
            x_ = std::make_unique<XServer>();
        }
        std::filesystem::copy_file(QUILLANE_BINARY, program_);
        if (options.with_game) {
            std::filesystem::copy_file(TerminalGamePath(), bin_ / "quillane-vorl");
        }
        // The program as a job of the shell; its process id, then its exit
        // status and the terminal as it left it, read before the shell's own
        // repairs (bash puts back its modes after a job a signal ended).
        // Ctrl+C and Ctrl+\ reach the whole job: this script takes them with
        // a trap (which the program does not inherit, as it would an
        // ignored signal) so that it lives to record the program's end.
        WriteFile(bin_ / "run-program",
                  "#!/bin/sh\n"
                  "trap true INT QUIT\n"
                  "rm -f \"$CAPTURE/pid\" \"$CAPTURE/status\" \"$CAPTURE/stty\"\n"
                  "sh -c 'echo $$ > \"$CAPTURE/pid.part\" && mv \"$CAPTURE/pid.part\" "
                  "\"$CAPTURE/pid\" && exec \"$@\"' run \"$PROGRAM\" \"$@\"\n"
                  "status=$?\n"
                  "stty -a > \"$CAPTURE/stty\" 2>&1\n"
                  "echo $status > \"$CAPTURE/status.part\"\n"
                  "mv \"$CAPTURE/status.part\" \"$CAPTURE/status\"\n");
        chmod((bin_ / "run-program").c_str(), 0755);
        env_ = ProgramEnvironment(capture_ / "screen", temp_, record_, home_);
        env_.insert(env_.end(), {"CAPTURE=" + capture_.path(), "PROGRAM=" + program_,
                                 "HISTFILE=/dev/null", "GLYPHDECK_BACKEND", "WAYLAND_DISPLAY",
                                 "TMUX", x_ ? "DISPLAY=" + x_->display() : "DISPLAY"});
        const char *lsan = getenv("LSAN_OPTIONS");
        env_.push_back(
            "LSAN_OPTIONS=" + (lsan != nullptr && *lsan != '\0' ? lsan + std::string(":") : "") +
            "print_suppressions=0");
        columns_ = options.columns;
        rows_ = options.rows;
    }

    ~TerminalSession() {
        const pid_t pid = Pid();
        if (pid > 0) {
            kill(pid, SIGKILL);
        }
        if (started_) {
            Tmux({"kill-server"});
        }
    }

    TerminalSession(const TerminalSession &) = delete;
    TerminalSession &operator=(const TerminalSession &) = delete;

    const TempDir &work() const { return work_; }
    const TempDir &temp() const { return temp_; }
    const TempDir &record() const { return record_; }
    const TempDir &bin() const { return bin_; }
    const TempDir &home() const { return home_; }
    // Before Start: another environment entry ("NAME=value", or "NAME" to
    // leave it unset) for the shell and so the program.
    void SetEnv(const std::string &entry) { env_.push_back(entry); }

    // Opens the terminal and its shell, then types the command that runs
    // the program with `args` (each quoted for the shell).
    void Start(const std::vector<std::string> &args = {}) {
        if (!started_) {
            OpenTerminal();
        }
        std::string line = "cd '" + work_.path() + "' && '" + (bin_ / "run-program") + "'";
        for (const std::string &arg : args) {
            line += " " + Quoted(arg);
        }
        Type(line);
        Keys({"Enter"});
    }

    // Types text into the pane as it is, and keys by tmux's names (Enter,
    // Escape, Down, F1, C-c, C-z, ...).
    void Type(const std::string &text) { Tmux({"send-keys", "-t", Pane(), "-l", text}); }
    void Keys(const std::vector<std::string> &keys) {
        for (const std::string &key : keys) {
            Tmux({"send-keys", "-t", Pane(), key});
            // One at a time, as a user types: tmux hands each over at once,
            // and a key sequence written together with the next one could be
            // read as another sequence.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    // With a display: keys (xdotool's names) typed into the program's window.
    void WindowKeys(const std::vector<std::string> &keys) {
        ASSERT_TRUE(x_ != nullptr) << "the session has no display";
        TypeIntoWindow(x_->display(), &window_, keys);
    }
    // Keys (xdotool's names) typed where the program reads them: into its
    // window where the session has a display, otherwise into the pane.
    void UserKeys(const std::vector<std::string> &keys) {
        if (x_ != nullptr) {
            WindowKeys(keys);
            return;
        }
        std::vector<std::string> tmux_keys;
        for (const std::string &key : keys) {
            tmux_keys.push_back(TmuxKeyName(key));
        }
        Keys(tmux_keys);
    }

    void Resize(int columns, int rows) {
        Tmux({"resize-window", "-t", Pane(), "-x", std::to_string(columns), "-y",
              std::to_string(rows)});
    }
    // The pane as text; with `escapes`, with the escape sequences of its
    // colours and attributes.
    std::string PaneText(bool escapes = false) const {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", Pane()};
        if (escapes) {
            args.push_back("-e");
        }
        return Tmux(args).out;
    }
    bool PaneShows(const std::string &text) const {
        return PaneText().find(text) != std::string::npos;
    }
    // Waits until the pane shows `text` (or, with `present` false, no
    // longer does); false if that does not happen in time.
    bool WaitForPane(const std::string &text, bool present = true) const {
        for (int i = 0; i < 750; ++i) {
            if (PaneShows(text) == present) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool AlternateScreen() const { return Format("#{alternate_on}") == "1"; }
    // A tmux format of the pane, such as "#{pane_width}".
    std::string Format(const std::string &format) const {
        std::string out = Tmux({"display-message", "-p", "-t", Pane(), format}).out;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
            out.pop_back();
        }
        return out;
    }

    // The screen dump as 25 lines of text.
    std::string Screen() const { return ScreenFromDump(capture_ / "screen"); }
    std::string Dump() const { return ReadFile(capture_ / "screen"); }
    bool WaitFor(const std::string &text, bool present = true) const {
        for (int i = 0; i < 750; ++i) {
            if ((Screen().find(text) != std::string::npos) == present) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The running program's process id, 0 before it started or after it
    // ended.
    pid_t Pid() const {
        if (test_support::Exists(capture_ / "status")) {
            return 0;
        }
        return static_cast<pid_t>(atoi(ReadFile(capture_ / "pid").c_str()));
    }
    void Signal(int sig) const {
        if (const pid_t pid = WaitForPid(); pid > 0) {
            kill(pid, sig);
        }
    }
    // Waits for the program to end: its exit status (128 + the signal that
    // ended it), or -1 if it did not end in time.
    int Wait() {
        for (int i = 0; i < 750; ++i) {
            if (test_support::Exists(capture_ / "status")) {
                return atoi(ReadFile(capture_ / "status").c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool Running() const { return Pid() > 0; }
    // After Wait: the terminal as the program left it.
    TerminalState Left() const {
        TerminalState state;
        state.stty = ReadFile(capture_ / "stty");
        state.alternate_screen = AlternateScreen();
        return state;
    }

    std::string Report() const {
        return "screen:\n" + Screen() + "pane:\n" + PaneText() +
               "stty: " + ReadFile(capture_ / "stty") + (Running() ? "(running)" : "(ended)");
    }

  private:
    static std::string Quoted(const std::string &arg) {
        std::string quoted = "'";
        for (char c : arg) {
            if (c == '\'') {
                quoted += "'\\''";
            } else {
                quoted += c;
            }
        }
        return quoted + "'";
    }

    std::string Pane() const { return socket_ + ":0.0"; }

    test_support::ProgramResult Tmux(const std::vector<std::string> &args) const {
        std::vector<std::string> all = {"-L", socket_, "-f", "/dev/null"};
        all.insert(all.end(), args.begin(), args.end());
        return test_support::RunProgram("/usr/bin/tmux", all, work_.path(), env_);
    }

    // The server starts with the session's environment, which its shell
    // and so the program inherit.
    void OpenTerminal() {
        started_ = true;
        const auto result = Tmux({"start-server",
                                  ";",
                                  "set-option",
                                  "-g",
                                  "default-terminal",
                                  "tmux-256color",
                                  ";",
                                  "set-option",
                                  "-g",
                                  "status",
                                  "off",
                                  ";",
                                  "set-option",
                                  "-g",
                                  "escape-time",
                                  "0",
                                  ";",
                                  "new-session",
                                  "-d",
                                  "-s",
                                  socket_,
                                  "-x",
                                  std::to_string(columns_),
                                  "-y",
                                  std::to_string(rows_),
                                  "exec bash --norc --noprofile -i"});
        ASSERT_EQ(result.status, 0) << result.err;
        // The shell's prompt (its default: bash reads none from a file).
        ASSERT_TRUE(WaitForPane("bash")) << PaneText();
        ASSERT_EQ(Format("#{pane_width}x#{pane_height}"),
                  std::to_string(columns_) + "x" + std::to_string(rows_));
    }

    pid_t WaitForPid() const {
        for (int i = 0; i < 750; ++i) {
            if (const pid_t pid = Pid(); pid > 0) {
                return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    std::unique_ptr<XServer> x_;
    TempDir bin_, work_, temp_, record_, home_, capture_;
    std::string program_;
    std::string socket_;
    std::vector<std::string> env_;
    std::string window_;
    int columns_ = 80, rows_ = 25;
    bool started_ = false;
};

} // namespace e2e
