#include "platform/p_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path of the file a chain of symbolic links ends at, even when that
// file does not exist yet; the path itself when it is no link.
std::string FinalTarget(const std::string &path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0)
            return current;
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') {
            size_t slash = current.rfind('/');
            if (slash != std::string::npos)
                target = current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    return current;
}

bool WriteAll(int fd, const std::string &contents) {
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The process's file creation mask, read without changing it (setting and
// restoring it would briefly affect every other file the process creates).
mode_t CurrentUmask() {
    FILE *status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 022;
    char line[128];
    unsigned int mask = 022;
    while (fgets(line, sizeof(line), status) != nullptr) {
        if (sscanf(line, "Umask: %o", &mask) == 1)
            break;
    }
    fclose(status);
    return static_cast<mode_t>(mask);
}

} // namespace

bool P_ReplaceFileContents(const char *path, const std::string &contents) {
    if (path == nullptr || *path == '\0')
        return false;
    const std::string target = FinalTarget(path);
    struct stat old_info;
    const bool existed = stat(target.c_str(), &old_info) == 0;
    if (existed && !S_ISREG(old_info.st_mode))
        return false;

    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;

    // A new file gets the mode a plain create would have given it.
    mode_t mode;
    if (existed) {
        mode = old_info.st_mode & 07777;
    } else {
        mode = 0666 & ~CurrentUmask();
    }
    bool ok = WriteAll(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int reason = errno;
        unlink(temp.c_str());
        errno = reason;
    }
    return ok;
}

FILE *P_CreatePrivateFile(const char *path) {
    struct stat info;
    if (lstat(path, &info) == 0) {
        if (info.st_uid != geteuid()) {
            errno = EEXIST; // another user's entry is in the way
            return nullptr;
        }
        if (unlink(path) != 0)
            return nullptr;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "w");
    if (file == nullptr)
        close(fd);
    return file;
}
