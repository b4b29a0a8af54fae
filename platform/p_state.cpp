#include "platform/p_state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char state_name[] = "quillane-setup";

std::string state_base; // set by P_SetStateDirectoryBase

// An environment variable that holds an absolute path, or null.
const char *AbsoluteFrom(const char *name) {
    if (!state_base.empty() && strcmp(name, "XDG_STATE_HOME") == 0) {
        return state_base.c_str();
    }
    const char *value = getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// Opens the directory `name` below `parent_fd`, making it (0700) first when
// it is missing and `make` is set; a symbolic link in its place is not
// followed.
int OpenOrMakeDirectory(int parent_fd, const char *name, bool make) {
    if (make && mkdirat(parent_fd, name, 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    return openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

void P_SetStateDirectoryBase(const std::string &base) {
    state_base = base;
}

std::string P_StateDirectoryPath() {
    if (const char *state = AbsoluteFrom("XDG_STATE_HOME")) {
        return std::string(state) + "/" + state_name;
    }
    if (const char *home = AbsoluteFrom("HOME")) {
        return std::string(home) + "/.local/state/" + state_name;
    }
    return {};
}

bool P_StateDirectoryIsPrivate(int state_fd) {
    struct stat info;
    return fstat(state_fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

int P_OpenStateDirectory(bool make) {
    const char *state = AbsoluteFrom("XDG_STATE_HOME");
    const char *home = AbsoluteFrom("HOME");
    if (state == nullptr && home == nullptr) {
        errno = ENOENT;
        return -1;
    }
    // The base the user named is taken as it is, links and all; what lies
    // below it is this program's and is reached without following a link.
    int fd = open(state != nullptr ? state : home, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && make && state != nullptr && errno == ENOENT) {
        // XDG_STATE_HOME names a directory that is not there yet.
        if (mkdir(state, 0700) == 0 || errno == EEXIST) {
            fd = open(state, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
    }
    const char *const default_steps[] = {".local", "state", state_name};
    const char *const named_steps[] = {state_name};
    const char *const *steps = state != nullptr ? named_steps : default_steps;
    const int count = state != nullptr ? 1 : 3;
    for (int i = 0; i < count && fd >= 0; ++i) {
        const int next = OpenOrMakeDirectory(fd, steps[i], make);
        const int reason = errno;
        close(fd);
        fd = next;
        errno = reason;
    }
    if (fd < 0) {
        // O_NOFOLLOW on a link gives ELOOP, or ENOTDIR with O_DIRECTORY.
        if (errno == ENOTDIR) {
            errno = ELOOP;
        }
        return -1;
    }
    if (!P_StateDirectoryIsPrivate(fd)) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

StateLock::StateLock(StateLock &&other) noexcept
    : state_fd_(std::exchange(other.state_fd_, -1)), fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)) {}

StateLock &StateLock::operator=(StateLock &&other) noexcept {
    if (this != &other) {
        Release();
        state_fd_ = std::exchange(other.state_fd_, -1);
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

bool StateLock::TryTake(int state_fd, const std::string &name) {
    Release();
    // The holder removes the name before letting go: a lock taken on a file
    // that is no longer (or no longer the one) under the name is taken
    // again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openat(state_fd, name.c_str(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            close(fd);
            errno = reason;
            return false;
        }
        struct stat locked, named;
        if (fstat(fd, &locked) == 0 &&
            fstatat(state_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            state_fd_ = state_fd;
            fd_ = fd;
            name_ = name;
            return true;
        }
        close(fd);
    }
    errno = EWOULDBLOCK;
    return false;
}

void StateLock::Release() {
    if (fd_ < 0) {
        return;
    }
    unlinkat(state_fd_, name_.c_str(), 0);
    close(fd_);
    fd_ = -1;
    state_fd_ = -1;
}
