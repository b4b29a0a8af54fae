#include "platform/p_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/p_file.h"
#include "platform/p_state.h"

namespace {

// A journal is never larger than its header and the largest contents.
bool ReadWhole(int fd, std::string &out) {
    return P_ReadAll(fd, out, P_JOURNAL_MAX_BYTES);
}

// Reads the journal `name` of the state directory, checked as a file: a
// regular file of this user's that only this user may read and write.
// Empty `why` when it was read.
std::string ReadJournalFile(int state_fd, const char *name, std::string &bytes, struct stat *info) {
    const int fd =
        openat(state_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ELOOP ? "it is a symbolic link" : strerror(errno);
    }
    std::string why;
    if (fstat(fd, info) != 0) {
        why = strerror(errno);
    } else if (!S_ISREG(info->st_mode)) {
        why = "it is not a regular file";
    } else if (info->st_uid != geteuid()) {
        why = "it belongs to another user";
    } else if ((info->st_mode & 07777) != 0600) {
        why = "others may read or write it";
    } else if (!ReadWhole(fd, bytes)) {
        why = strerror(errno);
    }
    close(fd);
    return why;
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Puts the journal's old contents back into the file and flushes them.
bool WriteBack(const std::string &path, const struct stat &expected, const std::string &old) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && SameFile(info, expected) && ftruncate(fd, 0) == 0;
    P_ReachedSaveStage(SaveStage::restore_truncated);
    ok = ok && P_WriteAll(fd, old) && fsync(fd) == 0;
    close(fd);
    return ok;
}

// Applies one journal that lies in the private state directory, if it
// passes every check; says on `report` what was done or why not.
void ApplyJournal(int state_fd, const char *name, const std::vector<std::string> &targets,
                  FILE *report) {
    std::string bytes;
    struct stat journal_info;
    const std::string state_path = P_StateDirectoryPath();
    auto refuse = [&](const std::string &why) {
        fprintf(report, "Not applying the journal %s/%s: %s\n", state_path.c_str(), name,
                why.c_str());
    };
    // A save still running holds its file's lock, and its journal is its
    // own: it is left alone. The lock is named by the device and inode the
    // journal's name carries.
    unsigned long long device = 0, inode = 0;
    char rest = '\0';
    if (sscanf(name, "journal-%llx-%llx%c", &device, &inode, &rest) != 2) {
        return refuse("its name is not a journal's");
    }
    StateLock lock;
    if (!lock.TryTake(state_fd,
                      P_LockName(static_cast<dev_t>(device), static_cast<ino_t>(inode)))) {
        return refuse(errno == EWOULDBLOCK
                          ? std::string("a save of its file is still running")
                          : std::string("its lock cannot be taken: ") + strerror(errno));
    }
    std::string why = ReadJournalFile(state_fd, name, bytes, &journal_info);
    if (!why.empty()) {
        return refuse(why);
    }
    Journal journal;
    if (!P_ParseJournal(bytes, &journal)) {
        return refuse("it is damaged");
    }
    if (std::find(targets.begin(), targets.end(), journal.path) == targets.end()) {
        return refuse("its file " + journal.path + " is not one of this run's configuration files");
    }
    struct stat target;
    if (lstat(journal.path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) ||
        target.st_dev != journal.device || target.st_ino != journal.inode ||
        target.st_uid != journal.owner) {
        return refuse(journal.path + " is no longer the file it was written for");
    }
    if (name != P_JournalName(target.st_dev, target.st_ino)) {
        return refuse("its name does not match its file");
    }

    std::string current;
    const int fd = open(journal.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !ReadWhole(fd, current)) {
        if (fd >= 0) {
            close(fd);
        }
        return refuse(journal.path + " cannot be read: " + strerror(errno));
    }
    close(fd);
    const bool is_new = current.size() == journal.new_length &&
                        P_Checksum(current.data(), current.size()) == journal.new_checksum;
    // Cut short before the file was touched: nothing to restore.
    const bool is_old = current == journal.old_contents;
    if (!is_new && !is_old) {
        if (!WriteBack(journal.path, target, journal.old_contents)) {
            return refuse(journal.path + " could not be restored: " + strerror(errno));
        }
        fprintf(report, "Restored %s: a save of it was cut short\n", journal.path.c_str());
    }
    // Only once the file is whole again does the journal go: a restore
    // cut short is done again at the next start.
    unlinkat(state_fd, name, 0);
    fsync(state_fd);
}

} // namespace

void P_RestoreInterruptedSaves(const std::vector<std::string> &paths, FILE *report) {
    const std::string state_path = P_StateDirectoryPath();
    if (state_path.empty()) {
        return;
    }
    // Reached as the saves reach it, and never made here.
    const int state_fd = P_OpenStateDirectory(false);
    if (state_fd < 0) {
        // Where there is none, or none this user may reach, this user never
        // journalled anything.
        if (errno != ENOENT && errno != EACCES) {
            fprintf(report,
                    "Not looking for interrupted saves in %s: it is not a private directory of "
                    "this user reached without a symbolic link\n",
                    state_path.c_str());
        }
        return;
    }
    std::vector<std::string> targets;
    for (const std::string &path : paths) {
        targets.push_back(P_AbsoluteTarget(path));
    }
    std::vector<std::string> names;
    if (DIR *listing = fdopendir(dup(state_fd))) {
        while (const dirent *entry = readdir(listing)) {
            const std::string name = entry->d_name;
            // "journal-" and no suffix: a ".new" one was never complete.
            if (name.rfind("journal-", 0) == 0 && name.find('.') == std::string::npos) {
                names.push_back(name);
            }
        }
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        ApplyJournal(state_fd, name.c_str(), targets, report);
    }
    close(state_fd);
}
