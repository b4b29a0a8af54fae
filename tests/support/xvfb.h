// A private X server for tests that need a real display: Xvfb picks a free
// display number itself and hands it back through a pipe.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test_support {

inline bool HaveXvfb() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// Starts "Xvfb -displayfd N" with these options after it; gives its pid and
// sets `display` (":number"). When it could not start, gives -1 and leaves
// `display` empty.
inline pid_t StartXvfb(const std::vector<std::string> &options, std::string *display) {
    display->clear();
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<const char *> argv = {"Xvfb", "-displayfd", fd.c_str()};
    for (const std::string &option : options) {
        argv.push_back(option.c_str());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        execvp("Xvfb", const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    *display = ":" + number;
    return pid;
}

inline void StopXvfb(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace test_support
