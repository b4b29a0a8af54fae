// A job on a real pseudo-terminal, for the terminal back end's tests: the
// job runs a function in a process of its own, as the foreground job of a
// small job-control session leader (so that Ctrl+Z stops it as under a
// shell), with the terminal as its standard input and output. The test
// reads everything written to the terminal, types into it, resizes it,
// reads its modes, and talks to the job through two pipes.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ptytest {

// The job's side: report lines to the test, take command lines from it.
class JobLink {
  public:
    JobLink(int report_fd, int command_fd) : report_(report_fd), command_(command_fd) {}
    void Report(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line - 1, format, args);
        va_end(args);
        size_t size = n < 0 ? 0 : (static_cast<size_t>(n) < sizeof line - 1 ? n : sizeof line - 2);
        line[size++] = '\n';
        for (size_t done = 0; done < size;) {
            const ssize_t w = write(report_, line + done, size - done);
            if (w <= 0 && errno != EINTR) {
                return;
            }
            done += w > 0 ? static_cast<size_t>(w) : 0;
        }
    }
    int CommandFd() const { return command_; }
    // The complete command lines read so far; false when the test is gone.
    bool ReadCommands(std::deque<std::string> *lines) {
        char buffer[512];
        const ssize_t n = read(command_, buffer, sizeof buffer);
        if (n <= 0) {
            return n < 0 && errno == EINTR;
        }
        partial_.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines->push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        return true;
    }

  private:
    int report_;
    int command_;
    std::string partial_;
};

struct JobOptions {
    std::string term;
    int columns = 80;
    int rows = 25;
    std::string terminfo_dir; // TERMINFO for the job, or empty
};

class PtyJob {
  public:
    PtyJob(const JobOptions &options, std::function<int(JobLink &)> body) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(options.columns);
        ws.ws_row = static_cast<unsigned short>(options.rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            std::abort();
        }
        tcgetattr(slave_, &initial_modes_);
        int reports[2], commands[2];
        if (pipe(reports) != 0 || pipe(commands) != 0) {
            std::abort();
        }
        std::fflush(nullptr);
        leader_ = fork();
        if (leader_ == 0) {
            close(master_);
            close(reports[0]);
            close(commands[1]);
            run_leader(options, body, reports[1], commands[0]);
        }
        close(reports[1]);
        close(commands[0]);
        reports_ = reports[0];
        commands_ = commands[1];
    }

    ~PtyJob() {
        if (job_ > 0) {
            kill(job_, SIGKILL);
        }
        if (leader_ > 0) {
            kill(leader_, SIGKILL);
            waitpid(leader_, nullptr, 0);
        }
        close(master_);
        close(slave_);
        close(reports_);
        close(commands_);
    }

    PtyJob(const PtyJob &) = delete;
    PtyJob &operator=(const PtyJob &) = delete;

    // Types bytes into the terminal.
    void Type(const std::string &bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            ADD_FAILURE() << "could not type into the terminal";
        }
    }
    void Command(const std::string &line) {
        const std::string text = line + "\n";
        if (write(commands_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ADD_FAILURE() << "could not send a command";
        }
    }
    void Resize(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    termios Modes() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    const termios &InitialModes() const { return initial_modes_; }
    pid_t Job() const { return job_; }

    // The next report line that starts with prefix (earlier lines of other
    // prefixes stay queued); empty when none came in time.
    std::string Await(const std::string &prefix, int timeout_ms = 10000) {
        return AwaitAny({prefix}, timeout_ms);
    }
    // How the job ended, as its session leader saw it: "exit N" or "signal N".
    std::string AwaitEnd(int timeout_ms = 20000) {
        return AwaitAny({"exit ", "signal "}, timeout_ms);
    }
    std::string AwaitAny(const std::vector<std::string> &prefixes, int timeout_ms) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        const std::string &prefix = prefixes.front();
        for (;;) {
            for (auto it = lines_.begin(); it != lines_.end(); ++it) {
                for (const std::string &p : prefixes) {
                    if (it->compare(0, p.size(), p) == 0) {
                        std::string line = *it;
                        lines_.erase(it);
                        return line;
                    }
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 || !pump(static_cast<int>(left))) {
                ADD_FAILURE() << "no report starting with \"" << prefix << "\"";
                return {};
            }
        }
    }
    // Reads the terminal until it holds at least size bytes in all.
    void AwaitOutput(size_t size, int timeout_ms = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (output_.size() < size && std::chrono::steady_clock::now() < deadline) {
            pump(20);
        }
        EXPECT_GE(output_.size(), size) << "the terminal got fewer bytes than were written";
    }
    // Reads whatever the terminal has for a moment.
    void Drain(int ms = 50) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            pump(10);
        }
    }
    const std::string &Output() const { return output_; }

  private:
    // The session leader: owns the terminal, starts the job in a process
    // group of its own in the foreground, and reports what becomes of it.
    [[noreturn]] void run_leader(const JobOptions &options, std::function<int(JobLink &)> &body,
                                 int report_fd, int command_fd) {
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            // Taking the foreground from the background needs SIGTTOU held.
            sigset_t ttou, old;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            sigprocmask(SIG_BLOCK, &ttou, &old);
            tcsetpgrp(slave_, getpgrp());
            sigprocmask(SIG_SETMASK, &old, nullptr);
            dup2(slave_, 0);
            dup2(slave_, 1);
            close(slave_);
            rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            setenv("TERM", options.term.c_str(), 1);
            if (!options.terminfo_dir.empty()) {
                setenv("TERMINFO", options.terminfo_dir.c_str(), 1);
            }
            JobLink link(report_fd, command_fd);
            link.Report("job %d", static_cast<int>(getpid()));
            _exit(body(link));
        }
        setpgid(job, job);
        JobLink link(report_fd, command_fd);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(job, &status, WUNTRACED | WCONTINUED);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r < 0) {
                _exit(1);
            }
            if (WIFSTOPPED(status)) {
                link.Report("stopped %d", WSTOPSIG(status));
            } else if (WIFCONTINUED(status)) {
                link.Report("continued");
            } else if (WIFEXITED(status)) {
                link.Report("exit %d", WEXITSTATUS(status));
                _exit(0);
            } else if (WIFSIGNALED(status)) {
                link.Report("signal %d", WTERMSIG(status));
                _exit(0);
            }
        }
    }

    // Waits up to ms for terminal output or report lines; false when the
    // reports have ended.
    bool pump(int ms) {
        pollfd set[2] = {{master_, POLLIN, 0}, {reports_, POLLIN, 0}};
        if (poll(set, 2, ms) < 0) {
            return errno == EINTR;
        }
        char buffer[8192];
        if (set[0].revents & POLLIN) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, static_cast<size_t>(n));
            }
        }
        if (set[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(reports_, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            partial_.append(buffer, static_cast<size_t>(n));
            for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
                std::string line = partial_.substr(0, nl);
                partial_.erase(0, nl + 1);
                if (line.compare(0, 4, "job ") == 0) {
                    job_ = std::atoi(line.c_str() + 4);
                } else {
                    lines_.push_back(line);
                }
            }
        }
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    int reports_ = -1;
    int commands_ = -1;
    pid_t leader_ = -1;
    pid_t job_ = -1;
    termios initial_modes_{};
    std::string output_;
    std::string partial_;
    std::deque<std::string> lines_;
};

} // namespace ptytest
