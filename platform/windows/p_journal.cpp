#include "platform/p_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "platform/p_charset.h"
#include "platform/p_file.h"
#include "platform/p_state.h"
#include "platform/windows/p_win_file.h"

namespace {

// Reads what is left of an open file, no more than a journal can hold.
bool ReadWhole(HANDLE handle, std::string &out) {
    const int fd = P_DescriptorOf(handle, _O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = P_ReadAll(fd, out, P_JOURNAL_MAX_BYTES);
    const int reason = errno;
    _close(fd);
    errno = reason;
    return ok;
}

// Opens `path` with `access`, as itself where it is a link, so that a
// reparse point is seen and not followed; every other program may go on.
WinHandle OpenAsItself(const std::wstring &path, DWORD access) {
    return WinHandle(CreateFileW(path.c_str(), access, P_SHARE_ALL, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Reads the journal at `path`, checked as a file: a plain file of this
// user's. Empty `why` when it was read. (The state directory is this
// user's and its protection is the local application data folder's.)
std::string ReadJournalFile(const std::wstring &path, std::string &bytes) {
    WinHandle file = OpenAsItself(path, GENERIC_READ);
    if (!file.valid()) {
        return strerror(P_ErrnoOf(GetLastError()));
    }
    FileIdentity info;
    if (!P_IdentityOf(file.get(), &info)) {
        return strerror(errno);
    }
    if ((info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "it is a symbolic link";
    }
    if ((info.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        return "it is not a regular file";
    }
    if (!P_OwnedByThisUser(file.get())) {
        return "it belongs to another user";
    }
    if (!ReadWhole(file.Release(), bytes)) {
        return strerror(errno);
    }
    return {};
}

bool SameFile(const FileIdentity &a, const Journal &journal) {
    return a.volume == journal.device && a.index == journal.inode;
}

// Puts the journal's old contents back into the file and flushes them,
// the file checked to be the journal's own once it is open.
bool WriteBack(const std::wstring &path, const Journal &journal) {
    WinHandle file = OpenAsItself(path, GENERIC_WRITE);
    if (!file.valid()) {
        return P_FailWithLastError();
    }
    FileIdentity info;
    LARGE_INTEGER start{};
    bool ok = P_IdentityOf(file.get(), &info) && SameFile(info, journal) &&
              SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
    P_ReachedSaveStage(SaveStage::restore_truncated);
    if (!ok) {
        return false;
    }
    const int fd = P_DescriptorOf(file.Release(), 0);
    ok = fd >= 0 && P_WriteAll(fd, journal.old_contents) &&
         FlushFileBuffers(P_HandleOfDescriptor(fd));
    if (fd >= 0) {
        _close(fd);
    }
    return ok;
}

// Applies one journal that lies in the private state directory, if it
// passes every check; says on `report` what was done or why not.
void ApplyJournal(int state_fd, const std::wstring &state_dir, const std::string &name,
                  const std::vector<std::string> &targets, FILE *report) {
    const std::string state_path = P_StateDirectoryPath();
    auto refuse = [&](const std::string &why) {
        fprintf(report, "Not applying the journal %s\\%s: %s\n", state_path.c_str(), name.c_str(),
                why.c_str());
    };
    // A save still running holds its file's lock, and its journal is its
    // own: it is left alone. The lock is named by the volume and index the
    // journal's name carries.
    unsigned long long volume = 0, index = 0;
    char rest = '\0';
    if (sscanf(name.c_str(), "journal-%llx-%llx%c", &volume, &index, &rest) != 2) {
        return refuse("its name is not a journal's");
    }
    StateLock lock;
    if (!lock.TryTake(state_fd, P_LockName(volume, index))) {
        return refuse(errno == EWOULDBLOCK
                          ? std::string("a save of its file is still running")
                          : std::string("its lock cannot be taken: ") + strerror(errno));
    }
    const std::wstring journal_path = state_dir + L"\\" + P_Utf8ToWide(name);
    std::string bytes;
    std::string why = ReadJournalFile(journal_path, bytes);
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
    const std::wstring target = P_Utf8ToWide(journal.path);
    WinHandle file = OpenAsItself(target, GENERIC_READ);
    FileIdentity info;
    if (!file.valid() || !P_IdentityOf(file.get(), &info) ||
        (info.attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        !SameFile(info, journal) || P_OwnerKey(file.get()) != journal.owner) {
        return refuse(journal.path + " is no longer the file it was written for");
    }
    if (name != P_JournalName(info.volume, info.index)) {
        return refuse("its name does not match its file");
    }
    std::string current;
    if (!ReadWhole(file.Release(), current)) {
        return refuse(journal.path + " cannot be read: " + strerror(errno));
    }
    const bool is_new = current.size() == journal.new_length &&
                        P_Checksum(current.data(), current.size()) == journal.new_checksum;
    // Cut short before the file was touched: nothing to restore.
    const bool is_old = current == journal.old_contents;
    if (!is_new && !is_old) {
        if (!WriteBack(target, journal)) {
            return refuse(journal.path + " could not be restored: " + strerror(errno));
        }
        fprintf(report, "Restored %s: a save of it was cut short\n", journal.path.c_str());
    }
    // Only once the file is whole again does the journal go: a restore
    // cut short is done again at the next start.
    DeleteFileW(journal_path.c_str());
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
                    "Not looking for interrupted saves in %s: it is not a directory of this user "
                    "reached without a link\n",
                    state_path.c_str());
        }
        return;
    }
    std::vector<std::string> targets;
    for (const std::string &path : paths) {
        targets.push_back(P_AbsoluteTarget(path));
    }
    const std::wstring state_dir = P_PathOfHandle(P_HandleOfDescriptor(state_fd));
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE listing = FindFirstFileW((state_dir + L"\\journal-*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = P_WideToUtf8(found.cFileName);
            // No suffix: a ".new" one was never complete.
            if (name.find('.') == std::string::npos) {
                names.push_back(name);
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        ApplyJournal(state_fd, state_dir, name, targets, report);
    }
    _close(state_fd);
}
