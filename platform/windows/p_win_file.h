// What the Windows forms of the save, its journal and its state directory
// share: wide paths, errors as errno values, file identities and owners.
#pragma once

#include <string>
#include <windows.h>

#include <accctrl.h>

// The errno value that says what a system error code says.
int P_ErrnoOf(DWORD error);

// Sets errno from GetLastError() and gives false, for failing in one line.
bool P_FailWithLastError();

// A handle that is closed with the object.
class WinHandle {
  public:
    WinHandle() = default;
    explicit WinHandle(HANDLE handle) : handle_(handle) {}
    WinHandle(const WinHandle &) = delete;
    WinHandle &operator=(const WinHandle &) = delete;
    WinHandle(WinHandle &&other) noexcept : handle_(other.Release()) {}
    WinHandle &operator=(WinHandle &&other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.Release();
        }
        return *this;
    }
    ~WinHandle() { Close(); }

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Close() {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Every program's access that a save lets go on: others may read, write,
// and rename or remove the file (a replace by another save) while it is open.
inline constexpr DWORD P_SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens an existing file or directory (directories need backup semantics
// to be opened at all) with `access`, sharing everything; `flags` adds to
// the open's flags (FILE_FLAG_OPEN_REPARSE_POINT, say).
WinHandle P_OpenExisting(const std::wstring &path, DWORD access, DWORD flags = 0);

// What tells one file from another, and its kind.
struct FileIdentity {
    unsigned long long volume = 0; // the volume's serial number
    unsigned long long index = 0;  // the file's index on it
    unsigned long links = 0;       // its hard links
    DWORD attributes = 0;
};
bool P_IdentityOf(HANDLE handle, FileIdentity *identity);

// Whether the object's owner is this process's user; false with errno when
// it cannot be told.
bool P_OwnedByThisUser(HANDLE handle, SE_OBJECT_TYPE type = SE_FILE_OBJECT);
// The checksum of the owner's security identifier in its text form, which
// a journal keeps as its file's owner; 0 when it cannot be told.
unsigned long long P_OwnerKey(HANDLE handle);

// The path of an open file or directory, as the system names it (links
// resolved), without the "\\?\" prefix.
std::wstring P_PathOfHandle(HANDLE handle);

// The handle behind a descriptor of the C runtime, and a descriptor (in
// binary mode) that owns a handle; -1 with errno when none can be made (the
// handle is closed then).
HANDLE P_HandleOfDescriptor(int fd);
int P_DescriptorOf(HANDLE handle, int flags);

// Six letters or digits no other call in this process has given, for the
// names of new files and directories.
std::wstring P_RandomSuffix();
