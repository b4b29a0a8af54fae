#include "platform/p_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO; // a write that takes nothing would never end
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::string &out) {
    char buffer[4096];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
    }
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

ReplaceResult Written() {
    return {ReplaceOutcome::written, 0};
}
ReplaceResult Refused(int error) {
    return {ReplaceOutcome::refused, error};
}
ReplaceResult Failed(int error) {
    return {ReplaceOutcome::failed, error != 0 ? error : EIO};
}

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// Whether opening for writing was refused: no permission for this user, or
// a file system mounted read-only.
bool IsWriteRefusal(int error) {
    return IsPermissionError(error) || error == EROFS;
}

// The names mkstemp gives a new copy of `base`: "." + base + "." and six
// letters or digits.
bool IsCopyName(const char *name, const std::string &base) {
    const std::string prefix = "." + base + ".";
    if (strncmp(name, prefix.c_str(), prefix.size()) != 0 || strlen(name) != prefix.size() + 6)
        return false;
    for (const char *c = name + prefix.size(); *c != '\0'; ++c) {
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

// Removes this user's regular files left by replaces of `base` that were
// interrupted before their rename.
void RemoveLeftovers(const std::string &dir, const std::string &base) {
    DIR *listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr)
        return;
    const int dir_fd = dirfd(listing);
    while (const dirent *entry = readdir(listing)) {
        if (!IsCopyName(entry->d_name, base))
            continue;
        struct stat info;
        if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid())
            unlinkat(dir_fd, entry->d_name, 0);
    }
    closedir(listing);
}

// Flushes a directory's entries (a rename in it) to disk. File systems that
// cannot flush a directory say so with EINVAL, and a directory this user
// may write but not read cannot be opened to flush it; neither is a failure,
// since the rename has been made.
bool SyncDirectory(const std::string &dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return IsPermissionError(errno);
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    const int reason = errno;
    close(fd);
    errno = reason;
    return ok;
}

// Rewrites the file open at `fd` (for reading and writing) in place. If the
// new contents cannot be written, the old ones are written back.
ReplaceResult RewriteInPlace(int fd, const std::string &contents) {
    std::string old_contents;
    if (lseek(fd, 0, SEEK_SET) != 0 || !ReadAll(fd, old_contents))
        return Failed(errno);
    if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, contents) &&
        fsync(fd) == 0)
        return Written();
    const int reason = errno;
    if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, old_contents))
        fsync(fd);
    return Failed(reason);
}

// Writes a new copy beside the file and renames it over `target`. A copy
// that would not get the old file's owner and group is given up before
// anything is renamed (`*wrong_owner` set), so that the caller writes in
// place instead.
ReplaceResult ReplaceByCopy(const std::string &target, const std::string &dir,
                            const std::string &base, const struct stat *old_info,
                            const std::string &contents, bool *wrong_owner) {
    *wrong_owner = false;
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(errno);
    struct stat copy_info;
    if (old_info != nullptr && fstat(fd, &copy_info) == 0 &&
        (copy_info.st_uid != old_info->st_uid || copy_info.st_gid != old_info->st_gid)) {
        close(fd);
        unlink(temp.c_str());
        *wrong_owner = true;
        return Failed(EPERM);
    }
    // A new file gets the mode a plain create would have given it.
    const mode_t mode =
        old_info != nullptr ? (old_info->st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = WriteAll(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    int reason = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return Failed(reason);
    }
    if (!SyncDirectory(dir))
        return Failed(errno);
    return Written();
}

} // namespace

ReplaceResult P_ReplaceFileContents(const char *path, const std::string &contents) {
    if (path == nullptr || *path == '\0')
        return Failed(ENOENT);
    struct stat old_info;
    bool existed = true;
    if (stat(path, &old_info) != 0) {
        const int reason = errno;
        // Only a file that is not there is a new file; a path whose state
        // cannot be told is not replaced by one.
        if (reason == ELOOP || IsPermissionError(reason))
            return Refused(reason);
        if (reason != ENOENT)
            return Failed(reason);
        existed = false;
    }
    if (existed && S_ISDIR(old_info.st_mode))
        return Failed(EISDIR);
    if (existed && !S_ISREG(old_info.st_mode))
        return Failed(EINVAL); // a device or a pipe is not a configuration file

    const std::string target = FinalTarget(path);
    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    int fd = -1;
    if (existed) {
        // Whether this user may write the file at all; opening changes
        // nothing yet.
        fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && IsPermissionError(errno)) {
            // Writable but not readable: it can only be replaced whole.
            fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return Refused(errno);
            close(fd);
            fd = -1;
        } else if (fd < 0) {
            return errno == ELOOP || errno == EROFS ? Refused(errno) : Failed(errno);
        }
    }

    const bool dir_writable =
        faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    // A new file that this user may not create is refused as an existing
    // one it may not write is: a working directory of someone else's or on
    // a read-only file system is no failure of the save.
    if (!existed && !dir_writable && IsWriteRefusal(errno))
        return Refused(errno);
    RemoveLeftovers(dir, base);
    const bool in_place = existed && (!dir_writable || old_info.st_nlink > 1);
    ReplaceResult result = Failed(EIO);
    bool wrong_owner = false;
    if (!in_place) {
        result =
            ReplaceByCopy(target, dir, base, existed ? &old_info : nullptr, contents, &wrong_owner);
    }
    if (in_place || wrong_owner) {
        // Rewriting in place needs the old contents, to put them back.
        result = fd >= 0 ? RewriteInPlace(fd, contents) : Refused(EACCES);
    }
    if (fd >= 0)
        close(fd);
    return result;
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

std::string P_MakePrivateDirectory(const std::string &prefix) {
    std::string path = prefix + "XXXXXX";
    // Made with mode 0700 under a name nobody can have taken before.
    if (mkdtemp(path.data()) == nullptr)
        return {};
    return path;
}
