#include "platform/p_file.h"

#include <aclapi.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <tuple>

#include "platform/p_charset.h"
#include "platform/p_journal.h"
#include "platform/p_state.h"
#include "platform/windows/p_win_file.h"

namespace {

ReplaceResult Written() {
    return {ReplaceOutcome::written, 0};
}
ReplaceResult Refused(int error, const char *why = nullptr) {
    return {ReplaceOutcome::refused, error != 0 ? error : EACCES, why};
}
ReplaceResult Failed(int error) {
    return {ReplaceOutcome::failed, error != 0 ? error : EIO};
}

// What a new copy's name carries behind "." and the file's name: a mark of
// this program that no person would choose, then six letters or digits.
constexpr wchar_t copy_mark[] = L".quillane-setup~copy~";

bool IsCopyName(const std::wstring &name, const std::wstring &base) {
    const std::wstring prefix = L"." + base + copy_mark;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](wchar_t c) { return c < 128 && isalnum(static_cast<int>(c)); });
}

// The save's one bound on waiting: for another program's save (the lock)
// and for a program that holds the file open without letting it be
// replaced (a sharing violation).
struct Waiter {
    unsigned long long deadline;
    P_SaveWaitCallback wait;
    void *data;

    // Waits a moment; false once the bound is passed.
    bool Again() const {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        if (wait != nullptr) {
            wait(data);
        } else {
            Sleep(5);
        }
        return true;
    }
};

// Whether another program holds the file so that it cannot be opened or
// replaced now, which ends when that program lets go of it.
bool IsHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool WriteAllTo(HANDLE handle, const std::string &contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(contents.size() - done, 1u << 20));
        DWORD n = 0;
        if (!WriteFile(handle, contents.data() + done, chunk, &n, nullptr)) {
            return P_FailWithLastError();
        }
        if (n == 0) {
            errno = EIO; // a write that takes nothing would never end
            return false;
        }
        done += n;
    }
    return true;
}

bool ReadAllFrom(HANDLE handle, std::string &out) {
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(handle, buffer, sizeof(buffer), &n, nullptr)) {
            return P_FailWithLastError();
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, n);
        if (out.size() > P_JOURNAL_MAX_CONTENTS) {
            errno = EFBIG;
            return false;
        }
    }
}

bool Rewind(HANDLE handle) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || P_FailWithLastError();
}

// Empties the file and writes `contents` into it, flushed to disk.
bool Overwrite(HANDLE handle, const std::string &contents, SaveStage emptied) {
    bool ok = Rewind(handle) && (SetEndOfFile(handle) || P_FailWithLastError());
    P_ReachedSaveStage(emptied);
    return ok && WriteAllTo(handle, contents) &&
           (FlushFileBuffers(handle) || P_FailWithLastError());
}

// The absolute path, with the file's links resolved where it exists.
std::wstring AbsoluteTarget(const std::wstring &path) {
    WinHandle file = P_OpenExisting(path, 0);
    if (file.valid()) {
        const std::wstring final_path = P_PathOfHandle(file.get());
        if (!final_path.empty()) {
            return final_path;
        }
    }
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(n < size ? n : 0);
    return full.empty() ? path : full;
}

// Removes this user's copies of `base` left by saves that were cut short
// before their rename. Called only while holding the file's lock: no save
// of it is running, so every marked copy is stale.
void RemoveLeftovers(const std::wstring &dir, const std::wstring &base) {
    WIN32_FIND_DATAW found;
    const HANDLE listing = FindFirstFileW((dir + L"." + base + copy_mark + L"*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (!IsCopyName(found.cFileName, base) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            continue;
        }
        const std::wstring copy = dir + found.cFileName;
        WinHandle file = P_OpenExisting(copy, READ_CONTROL, FILE_FLAG_OPEN_REPARSE_POINT);
        if (file.valid() && P_OwnedByThisUser(file.get())) {
            file.Close();
            DeleteFileW(copy.c_str());
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}

// One file of a save, from the first look at it to its result.
struct Plan {
    std::vector<FileReplacement *> entries; // every entry naming this file
    std::string contents;
    std::wstring target, dir, base; // the file links lead to, split
    bool existed = true;
    FileIdentity info;
    bool readable = false; // this user may read the file, not only write it
    WinHandle file;        // the existing file, open for its rewrite in place
    bool in_place = false;
    std::optional<ReplaceResult> result; // set once decided
    // What the lock is named by: the file's volume and index, or for a new
    // file its directory's and its name's checksum.
    std::tuple<unsigned long long, unsigned long long, unsigned long long> key;
    StateLock lock;
    std::wstring copy; // a new copy written and flushed, to be renamed
};

// Opens the existing file for reading and writing, as every other program
// may go on reading, writing and replacing it. A program that holds it
// without sharing is waited for within the save's bound. A file that may
// only be written is kept without a handle (it can only be replaced whole).
void OpenExisting(Plan &plan, const Waiter &waiter) {
    for (;;) {
        plan.file =
            WinHandle(CreateFileW(plan.target.c_str(), GENERIC_READ | GENERIC_WRITE, P_SHARE_ALL,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (plan.file.valid()) {
            return;
        }
        const DWORD error = GetLastError();
        if (IsHeldByAnother(error)) {
            if (waiter.Again()) {
                continue;
            }
            return void(plan.result = Refused(EBUSY, P_FILE_IN_USE));
        }
        if (error == ERROR_FILE_NOT_FOUND) {
            plan.existed = false;
            return;
        }
        if (error != ERROR_ACCESS_DENIED) {
            return void(plan.result = Failed(P_ErrnoOf(error)));
        }
        const DWORD attributes = GetFileAttributesW(plan.target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return void(plan.result = Failed(EISDIR));
        }
        // The read-only mark is the user's word that the file stays as it
        // is: it is never cleared.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            return void(plan.result = Refused(EACCES, P_READ_ONLY));
        }
        WinHandle writable(CreateFileW(plan.target.c_str(), GENERIC_WRITE, P_SHARE_ALL, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!writable.valid()) {
            return void(plan.result = Refused(P_ErrnoOf(GetLastError())));
        }
        P_IdentityOf(writable.get(), &plan.info);
        return;
    }
}

// Looks at the file: what it is, whether this user may write it, and
// whether a new copy can take its place. Decides refusals and failures.
void Examine(Plan &plan, const std::string &path, const Waiter &waiter) {
    if (path.empty()) {
        return void(plan.result = Failed(ENOENT));
    }
    plan.target = AbsoluteTarget(P_Utf8ToWide(path));
    const size_t slash = plan.target.find_last_of(L"\\/");
    plan.dir = plan.target.substr(0, slash + 1);
    plan.base = plan.target.substr(slash + 1);

    OpenExisting(plan, waiter);
    if (plan.result) {
        return;
    }
    if (plan.file.valid()) {
        if (GetFileType(plan.file.get()) != FILE_TYPE_DISK) {
            return void(plan.result =
                            Failed(EINVAL)); // a device or a pipe is no configuration file
        }
        if (!P_IdentityOf(plan.file.get(), &plan.info)) {
            return void(plan.result = Failed(errno));
        }
        plan.readable = true;
    }
    // Not kept open while the save waits for its lock: an open handle
    // keeps another program's save from replacing the file on some systems
    // (Wine refuses to rename over any open file).
    plan.file.Close();
    if (plan.existed && (plan.info.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return void(plan.result = Refused(EACCES, P_READ_ONLY));
    }
    // A second hard link would keep the old contents if a copy were renamed
    // over this one: such a file is rewritten in place.
    plan.in_place = plan.existed && plan.info.links > 1;

    if (plan.existed) {
        plan.key = {plan.info.volume, plan.info.index, 0};
        return;
    }
    WinHandle dir = P_OpenExisting(plan.dir, 0);
    FileIdentity dir_info;
    if (!dir.valid()) {
        const int reason = P_ErrnoOf(GetLastError());
        return void(plan.result = reason == EACCES ? Refused(reason) : Failed(reason));
    }
    P_IdentityOf(dir.get(), &dir_info);
    const std::string base = P_WideToUtf8(plan.base);
    plan.key = {dir_info.volume, dir_info.index, P_Checksum(base.data(), base.size()) | 1};
}

std::string LockNameOf(const Plan &plan) {
    std::string name = P_LockName(std::get<0>(plan.key), std::get<1>(plan.key));
    if (std::get<2>(plan.key) != 0) {
        char suffix[24];
        snprintf(suffix, sizeof(suffix), "-%llx", std::get<2>(plan.key));
        name += suffix;
    }
    return name;
}

// Takes the file's lock, waiting within the save's bound for another
// program's save to end. False when the lock could not be had for that
// reason; a lock that cannot be made at all (no state directory) leaves the
// save unlocked.
bool Lock(Plan &plan, int state_fd, const Waiter &waiter) {
    if (state_fd < 0) {
        return true;
    }
    const std::string name = LockNameOf(plan);
    while (!plan.lock.TryTake(state_fd, name)) {
        if (errno != EWOULDBLOCK) {
            return true;
        }
        if (!waiter.Again()) {
            return false;
        }
    }
    return true;
}

// Whether the file at the plan's path is no longer the one it was examined
// as: a rename put another in its place, or a new file was made there.
bool Replaced(const Plan &plan) {
    WinHandle now = P_OpenExisting(plan.target, 0);
    FileIdentity info;
    const bool exists = now.valid() && P_IdentityOf(now.get(), &info);
    if (exists != plan.existed) {
        return true;
    }
    return exists && (info.volume != plan.info.volume || info.index != plan.info.index);
}

void Reexamine(Plan &plan, const Waiter &waiter) {
    plan.file.Close();
    plan.readable = false;
    plan.existed = true;
    plan.in_place = false;
    plan.info = {};
    plan.result.reset();
    Examine(plan, plan.entries.front()->path, waiter);
}

// Gives the copy the old file's protection: its explicit entries and
// whether it inherits from the directory, and its owner where that is
// another. False with `in_place` set when the owner cannot be given (the
// copy could not keep it); false with errno on failure.
bool GiveProtection(Plan &plan, const std::wstring &copy, HANDLE copy_handle) {
    WinHandle old = P_OpenExisting(plan.target, READ_CONTROL);
    if (!old.valid()) {
        return P_FailWithLastError();
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    DWORD error = GetSecurityInfo(old.get(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner,
                                  nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        errno = P_ErrnoOf(error);
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION inherit = (control & SE_DACL_PROTECTED) != 0
                                             ? PROTECTED_DACL_SECURITY_INFORMATION
                                             : UNPROTECTED_DACL_SECURITY_INFORMATION;
    bool ok = true;
    if (!P_OwnedByThisUser(old.get())) {
        // Only with the privilege to restore files may a program give a
        // file to another owner.
        error = SetNamedSecurityInfoW(const_cast<wchar_t *>(copy.c_str()), SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
        if (error != ERROR_SUCCESS) {
            plan.in_place = true;
            ok = false;
        }
    }
    if (ok && dacl != nullptr) {
        error = SetSecurityInfo(copy_handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inherit,
                                nullptr, nullptr, dacl, nullptr);
        if (error != ERROR_SUCCESS) {
            errno = P_ErrnoOf(error);
            ok = false;
        }
    }
    LocalFree(descriptor);
    return ok;
}

// Writes and flushes a new copy beside the file, with the old file's
// protection. Where no copy can be made beside it (a directory this user
// may not write) or none can keep the owner, the file is rewritten in place
// (`plan.in_place` set).
void WriteCopy(Plan &plan) {
    WinHandle file;
    std::wstring copy;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        copy = plan.dir + L"." + plan.base + copy_mark + P_RandomSuffix();
        file = WinHandle(CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && plan.existed) {
            plan.in_place = true;
            return;
        }
        return void(plan.result = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
                                      ? Refused(P_ErrnoOf(error))
                                      : Failed(P_ErrnoOf(error)));
    }
    // A new file gets the protection a plain create would have given it.
    bool ok = (!plan.existed || !plan.readable || GiveProtection(plan, copy, file.get())) &&
              WriteAllTo(file.get(), plan.contents) &&
              (FlushFileBuffers(file.get()) || P_FailWithLastError());
    const int reason = errno;
    file.Close();
    if (!ok) {
        DeleteFileW(copy.c_str());
        if (!plan.in_place) {
            plan.result = Failed(reason);
        }
        return;
    }
    plan.copy = copy;
}

// The journal's path in the state directory.
std::wstring StatePath(int state_fd, const std::string &name) {
    return P_PathOfHandle(P_HandleOfDescriptor(state_fd)) + L"\\" + P_Utf8ToWide(name);
}

// Writes the journal of the file's old contents into the state directory:
// a new file, flushed, then moved to its name (written through), so that a
// journal under its name is always whole.
bool WriteJournal(int state_fd, const std::string &name, const Journal &journal) {
    const std::wstring path = StatePath(state_fd, name);
    const std::wstring temp = path + L".new";
    DeleteFileW(temp.c_str()); // a stale one, under the file's lock
    WinHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return P_FailWithLastError();
    }
    bool ok = WriteAllTo(file.get(), P_FormatJournal(journal)) &&
              (FlushFileBuffers(file.get()) || P_FailWithLastError());
    file.Close();
    ok = ok && (MoveFileExW(temp.c_str(), path.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
                P_FailWithLastError());
    if (!ok) {
        const int reason = errno;
        DeleteFileW(temp.c_str());
        errno = reason;
    }
    return ok;
}

// Rewrites the file in place: its old contents into a journal first, then
// the file emptied, written and flushed, then the journal removed. If the
// new contents cannot be written, the old ones are written back.
ReplaceResult RewriteInPlace(Plan &plan, int state_fd, int state_error, const Waiter &waiter) {
    if (!plan.readable) {
        return Refused(EACCES); // the old contents cannot even be read
    }
    if (state_fd < 0 || !plan.lock.held()) {
        return Refused(state_error, P_NO_JOURNAL);
    }
    const FileIdentity examined = plan.info;
    OpenExisting(plan, waiter);
    FileIdentity now;
    if (plan.result) {
        return *plan.result;
    }
    if (!plan.file.valid() || !P_IdentityOf(plan.file.get(), &now) || now.index != examined.index ||
        now.volume != examined.volume) {
        return Failed(EAGAIN); // another program put a file in its place meanwhile
    }
    Journal journal;
    if (!Rewind(plan.file.get()) || !ReadAllFrom(plan.file.get(), journal.old_contents)) {
        return Failed(errno);
    }
    journal.path = P_WideToUtf8(plan.target);
    journal.device = plan.info.volume;
    journal.inode = plan.info.index;
    journal.owner = P_OwnerKey(plan.file.get());
    journal.new_length = plan.contents.size();
    journal.new_checksum = P_Checksum(plan.contents.data(), plan.contents.size());
    const std::string name = P_JournalName(plan.info.volume, plan.info.index);
    if (!WriteJournal(state_fd, name, journal)) {
        return Refused(errno, P_NO_JOURNAL);
    }
    P_ReachedSaveStage(SaveStage::journal_written);
    if (Overwrite(plan.file.get(), plan.contents, SaveStage::target_truncated)) {
        P_ReachedSaveStage(SaveStage::target_written);
        DeleteFileW(StatePath(state_fd, name).c_str());
        return Written();
    }
    const int reason = errno;
    // The journal stays unless the old contents are back whole.
    if (Overwrite(plan.file.get(), journal.old_contents, SaveStage::target_truncated)) {
        DeleteFileW(StatePath(state_fd, name).c_str());
    }
    return Failed(reason);
}

// Puts a written copy in its file's place, written through to disk. A
// program holding the file without letting it be replaced is waited for
// within the save's bound.
ReplaceResult RenameCopy(Plan &plan, const Waiter &waiter) {
    plan.file.Close();
    for (;;) {
        if (MoveFileExW(plan.copy.c_str(), plan.target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return Written();
        }
        const DWORD error = GetLastError();
        // A file open without sharing its deletion refuses the replace with
        // a sharing violation or as access denied.
        const bool held = IsHeldByAnother(error) || (error == ERROR_ACCESS_DENIED && plan.existed);
        if (held && waiter.Again()) {
            continue;
        }
        DeleteFileW(plan.copy.c_str());
        return held ? Refused(EBUSY, P_FILE_IN_USE) : Failed(P_ErrnoOf(error));
    }
}

} // namespace

bool P_ReadAll(int fd, std::string &out, size_t limit) {
    char buffer[4096];
    for (;;) {
        const int n = _read(fd, buffer, sizeof(buffer));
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
        const unsigned chunk =
            static_cast<unsigned>(std::min<size_t>(contents.size() - done, 1u << 20));
        const int n = _write(fd, contents.data() + done, chunk);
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
    return P_WideToUtf8(AbsoluteTarget(P_Utf8ToWide(path)));
}

void P_ReplaceFiles(std::vector<FileReplacement> &files, P_SaveWaitCallback wait, void *wait_data) {
    const Waiter waiter{GetTickCount64() + 2000, wait, wait_data};
    // One plan per file: entries that name one file share it.
    std::vector<Plan> plans;
    plans.reserve(files.size());
    for (FileReplacement &file : files) {
        Plan plan;
        Examine(plan, file.path, waiter);
        auto same = std::find_if(plans.begin(), plans.end(), [&](const Plan &other) {
            return !plan.result && !other.result && other.key == plan.key;
        });
        if (same != plans.end()) {
            same->entries.push_back(&file);
            same->contents += file.contents;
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
            if (!Lock(*plan, state_fd, waiter)) {
                plan->result = Refused(EWOULDBLOCK, P_SAVE_BUSY);
                continue;
            }
            if (plan->lock.held() && Replaced(*plan)) {
                for (Plan *held : order) {
                    held->lock.Release();
                }
                Reexamine(*plan, waiter);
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
            plan.result = RewriteInPlace(plan, state_fd, state_error, waiter);
        }
    }
    for (Plan &plan : plans) {
        if (!plan.result) {
            plan.result = RenameCopy(plan, waiter);
        }
        for (FileReplacement *entry : plan.entries) {
            entry->result = *plan.result;
        }
        plan.file.Close();
        plan.lock.Release();
    }
    if (state_fd >= 0) {
        _close(state_fd);
    }
}

ReplaceResult P_ReplaceFileContents(const char *path, const std::string &contents) {
    std::vector<FileReplacement> files = {{path != nullptr ? path : "", contents}};
    P_ReplaceFiles(files);
    return files[0].result;
}

FILE *P_OpenRegularFile(const char *path, bool *not_regular) {
    *not_regular = false;
    // Shared for writing and deleting, so that another save may replace the
    // file while it is read.
    HANDLE handle = CreateFileW(P_Utf8ToWide(path).c_str(), GENERIC_READ, P_SHARE_ALL, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        P_FailWithLastError();
        // A directory is opened as no file at all; it is said as POSIX
        // says it, where a directory opens but is no regular file.
        const DWORD attributes = GetFileAttributesW(P_Utf8ToWide(path).c_str());
        *not_regular =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        *not_regular = true;
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = P_DescriptorOf(handle, _O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = _fdopen(fd, "rb");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

bool P_PathOpens(const char *path) {
    const std::wstring wide = P_Utf8ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return true;
    }
    WinHandle file(CreateFileW(wide.c_str(), GENERIC_READ, P_SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file another program holds without sharing it is there all the same.
    return file.valid() || IsHeldByAnother(GetLastError());
}

bool P_MakeDirectory(const char *path) {
    return CreateDirectoryW(P_Utf8ToWide(path).c_str(), nullptr) || P_FailWithLastError();
}

bool P_RemoveFile(const char *path) {
    return DeleteFileW(P_Utf8ToWide(path).c_str()) || P_FailWithLastError();
}

namespace {

// A security descriptor that lets this user alone in, for new private
// files and directories: a protected list with one entry.
class PrivateProtection {
  public:
    PrivateProtection() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            return;
        }
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.assign(size, '\0');
        const bool ok =
            size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        CloseHandle(token);
        if (!ok) {
            return;
        }
        PSID sid = reinterpret_cast<TOKEN_USER *>(user_.data())->User.Sid;
        acl_.assign(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid), '\0');
        PACL acl = reinterpret_cast<PACL>(acl_.data());
        ready_ =
            InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
            AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                  GENERIC_ALL, sid) &&
            InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
            SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
    }
    // Null when it could not be made (the object is then not made either).
    SECURITY_ATTRIBUTES *get() { return ready_ ? &attributes_ : nullptr; }

  private:
    std::string user_, acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ready_ = false;
};

} // namespace

FILE *P_CreatePrivateFile(const char *path) {
    const std::wstring wide = P_Utf8ToWide(path);
    WinHandle there = P_OpenExisting(wide, READ_CONTROL, FILE_FLAG_OPEN_REPARSE_POINT);
    if (there.valid()) {
        if (!P_OwnedByThisUser(there.get())) {
            errno = EEXIST; // another user's entry is in the way
            return nullptr;
        }
        there.Close();
        if (!DeleteFileW(wide.c_str())) {
            P_FailWithLastError();
            return nullptr;
        }
    }
    PrivateProtection protection;
    if (protection.get() == nullptr) {
        errno = EACCES;
        return nullptr;
    }
    // A new file, never one that is there (nor a link): CREATE_NEW.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, protection.get(),
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        P_FailWithLastError();
        return nullptr;
    }
    const int fd = P_DescriptorOf(handle, 0);
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

std::string P_MakePrivateDirectory(const std::string &prefix) {
    PrivateProtection protection;
    if (protection.get() == nullptr) {
        errno = EACCES;
        return {};
    }
    const std::wstring wide = P_Utf8ToWide(prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = wide + P_RandomSuffix();
        if (CreateDirectoryW(path.c_str(), protection.get())) {
            return P_WideToUtf8(path);
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    P_FailWithLastError();
    return {};
}
