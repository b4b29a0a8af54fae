// One run of the real program on its own X server: its files, its screen
// (read from the screen dump) and the keys typed into its window.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <grp.h>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

namespace e2e {

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Whether SDL 1.2 is sdl12-compat here (SDL 1.2 on SDL 2), as the loader
// finds it for this test program and so for the program under test:
// sdl12-compat tells versions from 1.2.50 on, the classic library 1.2.15.
// Where the two libraries report the same hardware differently, the tests
// expect what each reports.
inline bool OnSdl12Compat() {
    const SDL_version *linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

// The game stand-in: records its arguments and the response file it was
// given, then exits with status 3.
inline const char fake_game[] = "#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > \"$RECORD/args\"\n"
                                "cat \"${1#@}\" > \"$RECORD/rsp\"\n"
                                "exit 3\n";

// The screen as 25 lines of text from the screen dump at `path`
// (GLYPHDECK_SCREEN_DUMP), once the program has drawn one.
inline std::string ScreenFromDump(const std::string &path) {
    std::string dump = ReadFile(path);
    size_t end = 0;
    for (int line = 0; line < 25 && end != std::string::npos; ++line) {
        end = dump.find('\n', end == 0 ? 0 : end + 1);
    }
    return end == std::string::npos ? dump : dump.substr(0, end + 1);
}

// The value a configuration file's text gives `name`, as written there, or
// "(absent)" when it holds no line for it.
inline std::string Setting(const std::string &text, const std::string &name) {
    std::smatch m;
    const std::regex line("(^|\n)" + name + " +([^\n]*)");
    return std::regex_search(text, m, line) ? m[2].str() : "(absent)";
}
// The same, of the file at `path`.
inline std::string SettingIn(const std::string &path, const std::string &name) {
    return Setting(ReadFile(path), name);
}

// The keys (Down and Up, by both xdotool's and tmux's names) that move the
// main menu's cursor from the button numbered `*at` to the one numbered
// `entry`; `*at` then holds `entry`.
inline std::vector<std::string> MenuMoves(int *at, int entry) {
    std::vector<std::string> keys;
    for (; *at < entry; ++*at) {
        keys.push_back("Down");
    }
    for (; *at > entry; --*at) {
        keys.push_back("Up");
    }
    return keys;
}

// Runs xdotool on `display`; the first line of what it printed.
inline std::string Xdotool(const std::string &display, const std::vector<std::string> &args) {
    test_support::TempDir scratch;
    auto result =
        test_support::RunProgram("/usr/bin/xdotool", args, scratch.path(), {"DISPLAY=" + display});
    std::string out = result.out;
    size_t newline = out.find('\n');
    return newline == std::string::npos ? out : out.substr(0, newline);
}

// Types keys (xdotool key names) into the program's window on `display`;
// `window` caches the window's id.
inline void TypeIntoWindow(const std::string &display, std::string *window,
                           const std::vector<std::string> &keys) {
    if (window->empty()) {
        *window = Xdotool(display, {"search", "--sync", "--name", "Quillane"});
    }
    // Typed through the X server's test extension into the focused
    // window, so that every event carries its real time: SDL takes a
    // release and a press of the same key at the same time for key
    // repeat, which events sent straight to the window (all of time 0)
    // would look like.
    Xdotool(display, {"windowfocus", "--sync", *window});
    std::vector<std::string> args = {"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(display, args);
}

// The environment entries ("NAME=value", or "NAME" to unset) every run of
// the program under test gets: its screen dump, its temporary and record
// folders, a home of its own, and none of the user's settings that would
// change what it does.
inline std::vector<std::string> ProgramEnvironment(const std::string &screen_dump,
                                                   const TempDir &temp, const TempDir &record,
                                                   const TempDir &home) {
    return {"GLYPHDECK_SCREEN_DUMP=" + screen_dump,
            "TEMP=" + temp.path(),
            "RECORD=" + record.path(),
            "HOME=" + home.path(),
            "XDG_DATA_HOME=" + (home / "data"),
            "XDG_DATA_DIRS=" + (home / "shared"),
            "USER=tester",
            "XDG_STATE_HOME", // its state directory lies in its own home
            "SDL_VIDEODRIVER",
            "VORLWADDIR",
            "VORLWADPATH",
            "GLYPHDECK_FONT"};
}

// An X server of the test's own. Tests run side by side, each with its own
// server: the display number is derived from the process id and taken only
// once the server's lock file names this server.
class XServer {
  public:
    // `screen` is the X screen's size and depth, as Xvfb takes it.
    explicit XServer(const std::string &screen = "1280x1024x24") : screen_(screen) {
        int number = 200 + getpid() % 30000;
        for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt, ++number) {
            Launch(number);
        }
    }
    ~XServer() { Stop(); }
    const std::string &display() const { return display_; }

  private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    void Launch(int number) {
        const std::string name = ":" + std::to_string(number);
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout)) {
                _exit(127);
            }
            // Without -noreset the server resets whenever its last client leaves,
            // refusing connections meanwhile: SDL opens the display twice.
            execlp("Xvfb", "Xvfb", name.c_str(), "-noreset", "-screen", "0", screen_.c_str(),
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 500; ++i) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            if (atoi(ReadFile(lock).c_str()) == pid_ && access(socket.c_str(), F_OK) == 0) {
                display_ = name;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
    }

    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
};

class Session {
  public:
    // `name` is the program's file name in its own directory.
    // `screen`: the X screen's size and depth ("WxHxD").
    explicit Session(const std::string &name = "quillane-setup", bool with_game = true,
                     const std::string &screen = "1280x1024x24")
        : x_(screen), program_(bin_ / name) {
        std::filesystem::copy_file(QUILLANE_BINARY, program_);
        if (with_game) {
            WriteFile(bin_ / "quillane-vorl", fake_game);
            chmod((bin_ / "quillane-vorl").c_str(), 0755);
        }
        env_ = ProgramEnvironment(capture_ / "screen", temp_, record_, home_);
        env_.push_back("DISPLAY=" + x_.display());
    }
    ~Session() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    const TempDir &work() const { return work_; }
    const TempDir &temp() const { return temp_; }
    const TempDir &record() const { return record_; }
    const TempDir &bin() const { return bin_; }
    const TempDir &home() const { return home_; }
    // The running program's process id (0 or less when none runs).
    pid_t pid() const { return pid_; }
    void SetEnv(const std::string &entry) { env_.push_back(entry); }
    // Runs the program at `path` (an installed one, say) instead of the
    // session's own copy.
    void UseProgram(const std::string &path) { program_ = path; }
    // Runs the program as this user and group (the test must be root), the
    // session's directories made theirs: permissions then hold as they do
    // for a player, which they do not for root.
    void RunAs(uid_t uid, gid_t gid) {
        run_as_ = {uid, gid};
        for (const TempDir *dir : {&bin_, &work_, &temp_, &record_, &home_, &capture_}) {
            EXPECT_EQ(chown(dir->path().c_str(), uid, gid), 0) << dir->path();
        }
    }

    void Start(const std::vector<std::string> &args = {}) {
        window_.clear(); // a program started again has a window of its own
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen((capture_ / "out").c_str(), "w", stdout) ||
                !freopen((capture_ / "err").c_str(), "w", stderr) ||
                !freopen("/dev/null", "r", stdin) || chdir(work_.path().c_str()) != 0) {
                _exit(127);
            }
            for (const std::string &entry : env_) {
                size_t eq = entry.find('=');
                if (eq == std::string::npos) {
                    unsetenv(entry.c_str());
                } else {
                    setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
                }
            }
            // Under the leak checker: its note of the suppressions it used
            // (Xlib keeps memory for the life of the process) is none of the
            // program's output. A leak it does not suppress still ends the
            // program with the checker's failure status.
            const char *lsan = getenv("LSAN_OPTIONS");
            std::string lsan_options =
                lsan != nullptr && *lsan != '\0' ? lsan + std::string(":") : "";
            lsan_options += "print_suppressions=0";
            if (run_as_) {
                lsan_options = ReadableSuppressions(lsan_options);
            }
            setenv("LSAN_OPTIONS", lsan_options.c_str(), 1);
            if (run_as_ && (setgroups(0, nullptr) != 0 ||
                            setresgid(run_as_->second, run_as_->second, run_as_->second) != 0 ||
                            setresuid(run_as_->first, run_as_->first, run_as_->first) != 0)) {
                _exit(126);
            }
            std::vector<char *> argv = {const_cast<char *>(program_.c_str())};
            for (const std::string &arg : args) {
                argv.push_back(const_cast<char *>(arg.c_str()));
            }
            argv.push_back(nullptr);
            execv(program_.c_str(), argv.data());
            _exit(127);
        }
    }

    // The leak checker's options with its suppressions file copied where
    // the user the program runs as may read it: the checker of a program
    // that cannot read its suppressions ends it with its failure status.
    std::string ReadableSuppressions(const std::string &options) const {
        const std::string key = "suppressions=";
        const size_t at = options.find(key);
        if (at == std::string::npos) {
            return options;
        }
        const size_t start = at + key.size();
        const size_t end = options.find(':', start);
        const std::string from = options.substr(start, end - start);
        const std::string to = capture_ / "lsan.supp";
        WriteFile(to, ReadFile(from));
        if (chmod(to.c_str(), 0644) != 0) {
            return options;
        }
        return options.substr(0, start) + to +
               (end == std::string::npos ? std::string() : options.substr(end));
    }

    // The screen as 25 lines of text, once the program has drawn one.
    std::string Screen() const { return ScreenFromDump(capture_ / "screen"); }
    // The whole screen dump: the cells' characters, then their attributes.
    std::string Dump() const { return ReadFile(capture_ / "screen"); }

    // Waits until the screen holds `text` (or, with `present` false, no
    // longer does); false if that does not happen in time.
    bool WaitFor(const std::string &text, bool present = true) const {
        for (int i = 0; i < 750; ++i) {
            if ((Screen().find(text) != std::string::npos) == present) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Types keys (xdotool key names) into the program's window.
    void Keys(const std::vector<std::string> &keys) {
        TypeIntoWindow(x_.display(), &window_, keys);
    }

    std::string WindowName() {
        if (window_.empty()) {
            window_ = Xdotool({"search", "--sync", "--name", "Quillane"});
        }
        std::string name = Xdotool({"getwindowname", window_});
        return name;
    }

    // Waits for the program to end; its exit status, or -1 if it did not.
    int Wait() {
        for (int i = 0; i < 750; ++i) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // Sends a signal to the program, as `kill` would.
    void Signal(int sig) const {
        if (pid_ > 0) {
            kill(pid_, sig);
        }
    }
    bool Running() {
        int status;
        return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
    }

    // What a failed expectation shows: the screen, what the program said,
    // and whether it still runs.
    std::string Report() {
        return "screen:\n" + Screen() + "stdout:\n" + Out() + "stderr:\n" + Err() +
               (Running() ? "(running)" : "(ended)") + " display " + x_.display();
    }

    std::string Out() const { return ReadFile(capture_ / "out"); }

    // The X display the program runs on, for tests that drive it further.
    const std::string &display() const { return x_.display(); }
    std::string Err() const { return ReadFile(capture_ / "err"); }

  private:
    std::string Xdotool(const std::vector<std::string> &args) const {
        return e2e::Xdotool(x_.display(), args);
    }

    XServer x_;
    TempDir bin_, work_, temp_, record_, home_, capture_;
    std::string program_;
    std::vector<std::string> env_;
    std::string window_;
    pid_t pid_ = -1;
    std::optional<std::pair<uid_t, gid_t>> run_as_;
};

} // namespace e2e
