#include "platform/p_process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/p_signals.h"
#include "platform/p_terminal.h"

extern char **environ;

namespace {

// The game being waited for, and what asked the setup tool to end meanwhile.
volatile sig_atomic_t waited_pid = 0;
volatile sig_atomic_t sent_signal = 0;     // by kill(), passed on to the game
volatile sig_atomic_t terminal_signal = 0; // from the terminal, which told the game too
volatile sig_atomic_t leads_session = 0;   // whether the setup tool leads its session
int ending_signal = 0;

// Whether the kernel sent `sig` to the whole foreground group, the game
// included: Ctrl+C and Ctrl+\ always, and a closed terminal's SIGHUP unless
// the setup tool leads its session, since that SIGHUP goes to the leader
// alone.
bool SentToTheGroup(int sig, const siginfo_t *info) {
    return info != nullptr && info->si_code == SI_KERNEL && !(sig == SIGHUP && leads_session);
}

void PassOn(int sig, siginfo_t *info, void *) {
    const int saved_errno = errno;
    // Ctrl+C at a terminal, or the terminal closing, reaches the whole
    // process group, the game included; anything else was meant for the
    // setup tool alone.
    if (SentToTheGroup(sig, info)) {
        terminal_signal = sig;
    } else {
        sent_signal = sig;
        if (waited_pid > 0) {
            kill(static_cast<pid_t>(waited_pid), sig);
        }
    }
    errno = saved_errno;
}

} // namespace

std::string P_OwnExecutablePath() {
    std::string path(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) {
        return {};
    }
    path.resize(static_cast<size_t>(n));
    return path;
}

int P_RunAndWait(const std::string &program, const std::string &argument, int *start_error) {
    if (start_error != nullptr) {
        *start_error = 0;
    }
    ending_signal = 0;
    posix_spawn_file_actions_t actions;
    int init_failed = posix_spawn_file_actions_init(&actions);
    if (init_failed != 0) {
        if (start_error != nullptr) {
            *start_error = init_failed;
        }
        return -1;
    }
    // Descriptors the program holds without close-on-exec (sockets, say)
    // are not handed to the game.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The game starts as from a fresh shell: every signal at its default
    // action and none blocked, whatever the setup tool had.
    posix_spawnattr_t attributes;
    if (int attr_failed = posix_spawnattr_init(&attributes); attr_failed != 0) {
        posix_spawn_file_actions_destroy(&actions);
        if (start_error != nullptr) {
            *start_error = attr_failed;
        }
        return -1;
    }
    sigset_t defaults, empty;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Until the game is known, a signal waits blocked; then it is passed on.
    sigset_t passed = P_EndingSignalSet(), previous_mask;
    sigprocmask(SIG_BLOCK, &passed, &previous_mask);
    EndingActions saved;
    P_InstallEndingHandlers(PassOn, &saved);
    sent_signal = 0;
    terminal_signal = 0;
    leads_session = getsid(0) == getpid();

    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argument.c_str()),
                    nullptr};
    // The game gets the terminal as the user left it, not in the modes the
    // setup tool draws with.
    P_ReleaseTerminal();
    pid_t pid;
    int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0 && start_error != nullptr) {
        *start_error = failed;
    }
    int status = 0;
    bool waited = false;
    if (failed == 0) {
        waited_pid = pid;
        sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
        // The wait goes on after a signal: the game decides when it ends.
        // It is left unreaped until nothing can be passed on any more, so
        // that its process id cannot have been given to another meanwhile.
        siginfo_t info{};
        int ended;
        while ((ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)) < 0 &&
               errno == EINTR) {
        }
        sigprocmask(SIG_BLOCK, &passed, nullptr);
        waited_pid = 0;
        if (ended == 0) {
            while (!waited) {
                if (waitpid(pid, &status, 0) == pid) {
                    waited = true;
                } else if (errno != EINTR) {
                    break;
                }
            }
        }
    }
    P_RestoreEndingHandlers(saved);
    // One that came after the game ended waits blocked; taken now it would
    // end the setup tool before its cleanup, so it is taken here instead.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (int i = 0; i < P_ENDING_SIGNAL_COUNT; ++i) {
        const int sig = P_ENDING_SIGNALS[i];
        if (saved.installed[i] && sigismember(&pending, sig) && !sigismember(&previous_mask, sig)) {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, sig);
            const timespec now{0, 0};
            if (sigtimedwait(&only, nullptr, &now) == sig && sent_signal == 0) {
                sent_signal = sig;
            }
        }
    }
    // A signal sent meanwhile asks the setup tool to end once it has cleaned
    // up. One from the terminal does so only if it ended the game too: a
    // game that took Ctrl+C as its own key has not been asked to stop.
    if (sent_signal != 0) {
        ending_signal = sent_signal;
    } else if (terminal_signal != 0 && waited && WIFSIGNALED(status)) {
        ending_signal = terminal_signal;
    }
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    P_RetakeTerminal();

    if (!waited || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

int P_EndingSignal() {
    return ending_signal;
}

void P_EndIfSignalled() {
    const int sig = ending_signal;
    if (sig == 0) {
        return;
    }
    // Ended by the signal itself, so that whoever started the setup tool
    // sees why it ended.
    P_EndBySignal(sig);
}

ProgramFile P_CheckProgramFile(const std::string &path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        return ProgramFile::missing;
    }
    if (!S_ISREG(info.st_mode)) {
        return ProgramFile::not_a_file;
    }
    return faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0 ? ProgramFile::runnable
                                                                    : ProgramFile::not_runnable;
}
