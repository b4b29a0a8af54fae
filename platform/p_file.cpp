#include "platform/p_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "platform/p_journal.h"
#include "platform/p_state.h"

namespace {

// The path of the file a chain of symbolic links ends at, even when that
// file does not exist yet; the path itself when it is no link.
std::string FinalTarget(const std::string &path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) {
            return current;
        }
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') {
            size_t slash = current.rfind('/');
            if (slash != std::string::npos) {
                target = current.substr(0, slash + 1) + target;
            }
        }
        current = target;
    }
    return current;
}

// The process's file creation mask, read without changing it (setting and
// restoring it would briefly affect every other file the process creates).
mode_t CurrentUmask() {
    FILE *status = fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 022;
    }
    char line[128];
    unsigned int mask = 022;
    while (fgets(line, sizeof(line), status) != nullptr) {
        if (sscanf(line, "Umask: %o", &mask) == 1) {
            break;
        }
    }
    fclose(status);
    return static_cast<mode_t>(mask);
}

ReplaceResult Written() {
    return {ReplaceOutcome::written, 0};
}
ReplaceResult Refused(int error, const char *why = nullptr) {
    return {ReplaceOutcome::refused, error != 0 ? error : EACCES, why};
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

// What a new copy's name carries behind "." and the file's name: a mark of
// this program that no person would choose, then six letters or digits.
constexpr char copy_mark[] = ".quillane-setup~copy~";

bool IsCopyName(const char *name, const std::string &base) {
    const std::string prefix = "." + base + copy_mark;
    if (strncmp(name, prefix.c_str(), prefix.size()) != 0 || strlen(name) != prefix.size() + 6) {
        return false;
    }
    for (const char *c = name + prefix.size(); *c != '\0'; ++c) {
        if (!isalnum(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    return true;
}

// Removes this user's copies of `base` left by saves that were cut short
// before their rename. Called only while holding the file's lock: no save
// of it is running, so every marked copy is stale.
void RemoveLeftovers(const std::string &dir, const std::string &base) {
    DIR *listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) {
        return;
    }
    const int dir_fd = dirfd(listing);
    while (const dirent *entry = readdir(listing)) {
        if (!IsCopyName(entry->d_name, base)) {
            continue;
        }
        struct stat info;
        if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
            unlinkat(dir_fd, entry->d_name, 0);
        }
    }
    closedir(listing);
}

// Flushes a directory's entries (a rename in it) to disk. File systems that
// cannot flush a directory say so with EINVAL, and a directory this user
// may write but not read cannot be opened to flush it; neither is a failure,
// since the rename has been made.
bool SyncDirectory(const std::string &dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return IsPermissionError(errno);
    }
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    const int reason = errno;
    close(fd);
    errno = reason;
    return ok;
}

unsigned long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long long>(now.tv_sec) * 1000 +
           static_cast<unsigned long long>(now.tv_nsec / 1000000);
}

// One file of a save, from the first look at it to its result.
struct Plan {
    std::vector<FileReplacement *> entries; // every entry naming this file
    std::string contents;
    std::string target, dir, base; // the file links lead to, split
    bool existed = true;
    struct stat info {};
    int fd = -1; // the existing file, open for reading and writing
    bool in_place = false;
    std::optional<ReplaceResult> result; // set once decided
    // What the lock is named by: the file's device and inode, or for a new
    // file its directory's and its name's checksum.
    std::tuple<unsigned long long, unsigned long long, unsigned long long> key;
    StateLock lock;
    std::string copy; // a new copy written and flushed, to be renamed
};

// Looks at the file: what it is, whether this user may write it, and
// whether a new copy can take its place. Decides refusals and failures.
void Examine(Plan &plan, const std::string &path) {
    if (path.empty()) {
        return void(plan.result = Failed(ENOENT));
    }
    if (stat(path.c_str(), &plan.info) != 0) {
        const int reason = errno;
        // Only a file that is not there is a new file; a path whose state
        // cannot be told is not replaced by one.
        if (reason == ELOOP || IsPermissionError(reason)) {
            return void(plan.result = Refused(reason));
        }
        if (reason != ENOENT) {
            return void(plan.result = Failed(reason));
        }
        plan.existed = false;
    }
    if (plan.existed && S_ISDIR(plan.info.st_mode)) {
        return void(plan.result = Failed(EISDIR));
    }
    if (plan.existed && !S_ISREG(plan.info.st_mode)) {
        return void(plan.result = Failed(EINVAL)); // a device or a pipe is no configuration file
    }

    plan.target = P_AbsoluteTarget(path);
    const size_t slash = plan.target.rfind('/');
    plan.dir = plan.target.substr(0, slash + 1);
    plan.base = plan.target.substr(slash + 1);

    if (plan.existed) {
        // Whether this user may write the file at all; opening changes
        // nothing yet.
        plan.fd = open(plan.target.c_str(), O_RDWR | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (plan.fd < 0 && IsPermissionError(errno)) {
            // Writable but not readable: it can only be replaced whole.
            const int fd = open(plan.target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                return void(plan.result = Refused(errno));
            }
            close(fd);
        } else if (plan.fd < 0) {
            return void(plan.result =
                            errno == ELOOP || errno == EROFS ? Refused(errno) : Failed(errno));
        }
    }
    const bool dir_writable = faccessat(AT_FDCWD, plan.dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    // A new file that this user may not create is refused as an existing
    // one it may not write is: a working directory of someone else's or on
    // a read-only file system is no failure of the save.
    if (!plan.existed && !dir_writable && IsWriteRefusal(errno)) {
        return void(plan.result = Refused(errno));
    }
    plan.in_place = plan.existed && (!dir_writable || plan.info.st_nlink > 1);

    if (plan.existed) {
        plan.key = {plan.info.st_dev, plan.info.st_ino, 0};
    } else {
        struct stat dir_info {};
        stat(plan.dir.c_str(), &dir_info);
        plan.key = {dir_info.st_dev, dir_info.st_ino,
                    P_Checksum(plan.base.data(), plan.base.size()) | 1};
    }
}

std::string LockNameOf(const Plan &plan) {
    std::string name = P_LockName(static_cast<dev_t>(std::get<0>(plan.key)),
                                  static_cast<ino_t>(std::get<1>(plan.key)));
    if (std::get<2>(plan.key) != 0) {
        char suffix[24];
        snprintf(suffix, sizeof(suffix), "-%llx", std::get<2>(plan.key));
        name += suffix;
    }
    return name;
}

// Takes the file's lock, waiting until `deadline` for another program's
// save to end. False when the lock could not be had for that reason; a lock
// that cannot be made at all (no state directory) leaves the save unlocked.
bool Lock(Plan &plan, int state_fd, unsigned long long deadline, P_SaveWaitCallback wait,
          void *wait_data) {
    if (state_fd < 0) {
        return true;
    }
    const std::string name = LockNameOf(plan);
    while (!plan.lock.TryTake(state_fd, name)) {
        if (errno != EWOULDBLOCK) {
            return true;
        }
        if (NowMs() >= deadline) {
            return false;
        }
        if (wait != nullptr) {
            wait(wait_data);
        } else {
            usleep(5000);
        }
    }
    return true;
}

// Whether the file at the plan's path is no longer the one it was examined
// as: a rename put another in its place, or a new file was made there.
bool Replaced(const Plan &plan) {
    struct stat now;
    const bool exists = stat(plan.entries.front()->path.c_str(), &now) == 0;
    if (exists != plan.existed) {
        return true;
    }
    return exists && (now.st_dev != plan.info.st_dev || now.st_ino != plan.info.st_ino);
}

// Looks at the file afresh, as Examine does.
void Reexamine(Plan &plan) {
    if (plan.fd >= 0) {
        close(plan.fd);
    }
    plan.fd = -1;
    plan.existed = true;
    plan.in_place = false;
    plan.result.reset();
    Examine(plan, plan.entries.front()->path);
}

// Writes and flushes a new copy beside the file, with the old file's mode,
// owner and group. A copy that cannot be given the owner and group is
// given up: the file is then rewritten in place (`plan.in_place` set).
void WriteCopy(Plan &plan) {
    std::string copy = plan.dir + "." + plan.base + copy_mark + "XXXXXX";
    const int fd = mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0) {
        return void(plan.result = Failed(errno));
    }
    struct stat copy_info;
    if (plan.existed && fstat(fd, &copy_info) == 0 &&
        (copy_info.st_uid != plan.info.st_uid || copy_info.st_gid != plan.info.st_gid) &&
        fchown(fd, plan.info.st_uid, plan.info.st_gid) != 0) {
        close(fd);
        unlink(copy.c_str());
        plan.in_place = true;
        return;
    }
    // A new file gets the mode a plain create would have given it.
    const mode_t mode = plan.existed ? (plan.info.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = P_WriteAll(fd, plan.contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    int reason = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        unlink(copy.c_str());
        return void(plan.result = Failed(reason));
    }
    plan.copy = copy;
}

// Writes the journal of the file's old contents into the state directory:
// a new file, flushed, then renamed to its name, so that a journal under
// its name is always whole.
bool WriteJournal(int state_fd, const std::string &name, const Journal &journal) {
    const std::string temp = name + ".new";
    unlinkat(state_fd, temp.c_str(), 0); // a stale one, under the file's lock
    const int fd = openat(state_fd, temp.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && P_WriteAll(fd, P_FormatJournal(journal)) && fsync(fd) == 0;
    int reason = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    ok = ok && renameat(state_fd, temp.c_str(), state_fd, name.c_str()) == 0;
    if (ok && fsync(state_fd) != 0 && errno != EINVAL) {
        ok = false;
    }
    if (!ok) {
        reason = errno != 0 ? errno : reason;
        unlinkat(state_fd, temp.c_str(), 0);
        errno = reason;
    }
    return ok;
}

// Rewrites the file in place: its old contents into a journal first, then
// the file emptied, written and flushed, then the journal removed. If the
// new contents cannot be written, the old ones are written back.
ReplaceResult RewriteInPlace(Plan &plan, int state_fd, int state_error) {
    if (plan.fd < 0) {
        return Refused(EACCES); // the old contents cannot even be read
    }
    if (state_fd < 0 || !plan.lock.held()) {
        return Refused(state_error, P_NO_JOURNAL);
    }
    Journal journal;
    if (lseek(plan.fd, 0, SEEK_SET) != 0 || !P_ReadAll(plan.fd, journal.old_contents)) {
        return Failed(errno);
    }
    journal.path = plan.target;
    journal.device = plan.info.st_dev;
    journal.inode = plan.info.st_ino;
    journal.owner = plan.info.st_uid;
    journal.new_length = plan.contents.size();
    journal.new_checksum = P_Checksum(plan.contents.data(), plan.contents.size());
    const std::string name = P_JournalName(plan.info.st_dev, plan.info.st_ino);
    if (!WriteJournal(state_fd, name, journal)) {
        return Refused(errno, P_NO_JOURNAL);
    }
    P_ReachedSaveStage(SaveStage::journal_written);
    bool ok = ftruncate(plan.fd, 0) == 0;
    P_ReachedSaveStage(SaveStage::target_truncated);
    ok = ok && lseek(plan.fd, 0, SEEK_SET) == 0 && P_WriteAll(plan.fd, plan.contents) &&
         fsync(plan.fd) == 0;
    if (ok) {
        P_ReachedSaveStage(SaveStage::target_written);
        unlinkat(state_fd, name.c_str(), 0);
        fsync(state_fd);
        return Written();
    }
    const int reason = errno;
    // The journal stays unless the old contents are back whole.
    if (ftruncate(plan.fd, 0) == 0 && lseek(plan.fd, 0, SEEK_SET) == 0 &&
        P_WriteAll(plan.fd, journal.old_contents) && fsync(plan.fd) == 0) {
        unlinkat(state_fd, name.c_str(), 0);
    }
    return Failed(reason);
}

// Puts a written copy in its file's place and flushes the directory.
ReplaceResult RenameCopy(const Plan &plan) {
    if (rename(plan.copy.c_str(), plan.target.c_str()) != 0) {
        const int reason = errno;
        unlink(plan.copy.c_str());
        return Failed(reason);
    }
    if (!SyncDirectory(plan.dir)) {
        return Failed(errno);
    }
    return Written();
}

} // namespace

bool P_ReadAll(int fd, std::string &out, size_t limit) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > limit) {
            errno = EFBIG;
            return false;
        }
    }
}

bool P_WriteAll(int fd, const std::string &contents) {
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            errno = EIO; // a write that takes nothing would never end
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string P_AbsoluteTarget(const std::string &path) {
    const std::string target = FinalTarget(path);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The directory with its links and dots resolved, so that two ways of
    // naming one file give one path.
    if (char *real = realpath(dir.c_str(), nullptr)) {
        std::string resolved = real;
        free(real);
        return (resolved == "/" ? "" : resolved) + "/" + base;
    }
    if (!target.empty() && target[0] == '/') {
        return target;
    }
    std::string cwd(static_cast<size_t>(PATH_MAX), '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr) {
        return target;
    }
    cwd.resize(strlen(cwd.c_str()));
    return cwd + "/" + target;
}

void P_ReplaceFiles(std::vector<FileReplacement> &files, P_SaveWaitCallback wait, void *wait_data) {
    // One plan per file: entries that name one file share it.
    std::vector<Plan> plans;
    plans.reserve(files.size());
    for (FileReplacement &file : files) {
        Plan plan;
        Examine(plan, file.path);
        auto same = std::find_if(plans.begin(), plans.end(), [&](const Plan &other) {
            return !plan.result && !other.result && other.key == plan.key;
        });
        if (same != plans.end()) {
            same->entries.push_back(&file);
            same->contents += file.contents;
            if (plan.fd >= 0) {
                close(plan.fd);
            }
            continue;
        }
        plan.entries.push_back(&file);
        plan.contents = file.contents;
        plans.push_back(std::move(plan));
    }

    const int state_fd = P_OpenStateDirectory();
    const int state_error = state_fd < 0 ? errno : 0;
    // Locked in the order of their keys, so that two programs saving the
    // same files never wait for each other in a ring. A file that another
    // program's save replaced meanwhile has a new key: every lock is then
    // let go and the files are locked again in their new order.
    const unsigned long long deadline = NowMs() + 2000;
    bool relock = true;
    while (relock) {
        relock = false;
        std::vector<Plan *> order;
        for (Plan &plan : plans) {
            if (!plan.result) {
                order.push_back(&plan);
            }
        }
        std::sort(order.begin(), order.end(),
                  [](const Plan *a, const Plan *b) { return a->key < b->key; });
        for (Plan *plan : order) {
            if (!Lock(*plan, state_fd, deadline, wait, wait_data)) {
                plan->result = Refused(EWOULDBLOCK, P_SAVE_BUSY);
                continue;
            }
            if (plan->lock.held() && Replaced(*plan)) {
                for (Plan *held : order) {
                    held->lock.Release();
                }
                Reexamine(*plan);
                relock = true;
                break;
            }
        }
    }
    for (Plan &plan : plans) {
        if (!plan.result && plan.lock.held()) {
            RemoveLeftovers(plan.dir, plan.base);
        }
    }

    // Every new copy is written and flushed before any takes its place, so
    // that a crash leaves the files all old or, as far as renames go, new.
    for (Plan &plan : plans) {
        if (!plan.result && !plan.in_place) {
            WriteCopy(plan);
        }
    }
    P_ReachedSaveStage(SaveStage::copies_written);
    for (Plan &plan : plans) {
        if (!plan.result && plan.in_place) {
            plan.result = RewriteInPlace(plan, state_fd, state_error);
        }
    }
    for (Plan &plan : plans) {
        if (!plan.result) {
            plan.result = RenameCopy(plan);
        }
        for (FileReplacement *entry : plan.entries) {
            entry->result = *plan.result;
        }
        if (plan.fd >= 0) {
            close(plan.fd);
        }
        plan.lock.Release();
    }
    if (state_fd >= 0) {
        close(state_fd);
    }
}

ReplaceResult P_ReplaceFileContents(const char *path, const std::string &contents) {
    std::vector<FileReplacement> files = {{path != nullptr ? path : "", contents}};
    P_ReplaceFiles(files);
    return files[0].result;
}

FILE *P_OpenRegularFile(const char *path, bool *not_regular) {
    *not_regular = false;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

bool P_PathOpens(const char *path) {
    // A path that cannot even be looked up cannot be opened either; this
    // keeps the common case of a missing file to one cheap system call.
    struct stat info;
    if (stat(path, &info) != 0) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        return true;
    }
    // Without blocking, so that a named pipe does not wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return errno == EISDIR;
}

bool P_MakeDirectory(const char *path) {
    return mkdir(path, 0755) == 0;
}

bool P_RemoveFile(const char *path) {
    return unlink(path) == 0;
}

FILE *P_CreatePrivateFile(const char *path) {
    struct stat info;
    if (lstat(path, &info) == 0) {
        if (info.st_uid != geteuid()) {
            errno = EEXIST; // another user's entry is in the way
            return nullptr;
        }
        if (unlink(path) != 0) {
            return nullptr;
        }
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::string P_MakePrivateDirectory(const std::string &prefix) {
    std::string path = prefix + "XXXXXX";
    // Made with mode 0700 under a name nobody can have taken before.
    if (mkdtemp(path.data()) == nullptr) {
        return {};
    }
    return path;
}
