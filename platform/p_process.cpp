#include "platform/p_process.h"

#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

std::string P_OwnExecutablePath() {
    std::string path(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

int P_RunAndWait(const std::string &program, const std::string &argument, int *start_error) {
    if (start_error != nullptr)
        *start_error = 0;
    posix_spawn_file_actions_t actions;
    int init_failed = posix_spawn_file_actions_init(&actions);
    if (init_failed != 0) {
        if (start_error != nullptr)
            *start_error = init_failed;
        return -1;
    }
    // Descriptors the program holds without close-on-exec (sockets, say)
    // are not handed to the game.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argument.c_str()),
                    nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        if (start_error != nullptr)
            *start_error = failed;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
