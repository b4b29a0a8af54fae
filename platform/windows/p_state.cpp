#include "platform/p_state.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <utility>

#include "platform/p_charset.h"
#include "platform/windows/p_win_file.h"

namespace {

constexpr wchar_t state_name[] = L"quillane-setup";

std::string state_base; // set by P_SetStateDirectoryBase

// The folder the state directory lies in: the user's local application
// data folder, which is not carried to other machines with the profile.
std::wstring BaseFolder() {
    if (!state_base.empty()) {
        return P_Utf8ToWide(state_base);
    }
    wchar_t *folder = nullptr;
    std::wstring path;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder) ==
        S_OK) {
        path = folder;
    }
    CoTaskMemFree(folder);
    return path;
}

// The directory's path from a descriptor of P_OpenStateDirectory.
std::wstring PathOf(int state_fd) {
    return P_PathOfHandle(P_HandleOfDescriptor(state_fd));
}

} // namespace

void P_SetStateDirectoryBase(const std::string &base) {
    state_base = base;
}

std::string P_StateDirectoryPath() {
    const std::wstring base = BaseFolder();
    return base.empty() ? std::string() : P_WideToUtf8(base + L"\\" + state_name);
}

bool P_StateDirectoryIsPrivate(int state_fd) {
    FileIdentity identity;
    const HANDLE handle = P_HandleOfDescriptor(state_fd);
    return handle != INVALID_HANDLE_VALUE && P_IdentityOf(handle, &identity) &&
           (identity.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && P_OwnedByThisUser(handle);
}

int P_OpenStateDirectory(bool make) {
    const std::wstring base = BaseFolder();
    if (base.empty()) {
        errno = ENOENT;
        return -1;
    }
    // A base the tests named may still be missing; the system's folder is
    // taken as it is.
    if (make && !state_base.empty()) {
        CreateDirectoryW(base.c_str(), nullptr);
    }
    const std::wstring path = base + L"\\" + state_name;
    // Made with the folder's own protection, which is this user's alone.
    if (make && !CreateDirectoryW(path.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        P_FailWithLastError();
        return -1;
    }
    // Held open without sharing its deletion, so that nobody can rename or
    // remove it (or a folder above it) while it is used; a reparse point
    // (a link or a junction) in its place is opened as itself, not followed.
    WinHandle dir(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!dir.valid()) {
        P_FailWithLastError();
        return -1;
    }
    FileIdentity identity;
    if (!P_IdentityOf(dir.get(), &identity)) {
        return -1;
    }
    if ((identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (identity.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        errno = ELOOP;
        return -1;
    }
    if (!P_OwnedByThisUser(dir.get())) {
        errno = EPERM;
        return -1;
    }
    return P_DescriptorOf(dir.Release(), _O_RDONLY);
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
    const std::wstring path = PathOf(state_fd) + L"\\" + P_Utf8ToWide(name);
    // The holder removes the name before letting go. A lock file whose
    // removal is pending cannot be opened (access denied): the lock is held
    // until its last handle closes. A lock taken on a file that is no
    // longer (or no longer the one) under the name is taken again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        WinHandle lock(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, P_SHARE_ALL, nullptr,
                                   OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!lock.valid()) {
            const DWORD error = GetLastError();
            errno = error == ERROR_ACCESS_DENIED ? EWOULDBLOCK : P_ErrnoOf(error);
            return false;
        }
        OVERLAPPED whole{};
        if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &whole)) {
            const DWORD error = GetLastError();
            errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                               : P_ErrnoOf(error);
            return false;
        }
        FileIdentity locked, named;
        WinHandle now = P_OpenExisting(path, 0, FILE_FLAG_OPEN_REPARSE_POINT);
        if (now.valid() && P_IdentityOf(lock.get(), &locked) && P_IdentityOf(now.get(), &named) &&
            locked.volume == named.volume && locked.index == named.index) {
            const int fd = P_DescriptorOf(lock.Release(), 0);
            if (fd < 0) {
                return false;
            }
            state_fd_ = state_fd;
            fd_ = fd;
            name_ = name;
            return true;
        }
    }
    errno = EWOULDBLOCK;
    return false;
}

void StateLock::Release() {
    if (fd_ < 0) {
        return;
    }
    DeleteFileW((PathOf(state_fd_) + L"\\" + P_Utf8ToWide(name_)).c_str());
    _close(fd_);
    fd_ = -1;
    state_fd_ = -1;
}
