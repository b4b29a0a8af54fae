/*
 * Carries Windows handles and error codes over to the errno values, identities and paths that
 * portable file code expects. System failures pass through P_ErrnoOf, either from GetLastError or
 * from a code the call returned itself. The ownership checks share OwnerOf, whose result points
 * into a descriptor that has to outlive it. Handles given to these functions stay the caller's,
 * except in P_DescriptorOf, which takes the handle over even when it fails.
 */
#include "platform/windows/p_win_file.h"

#include <aclapi.h>
#include <bcrypt.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include "platform/p_state.h"

int P_ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_INVALID_OWNER:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    // Codes without a closer match count as a general input/output error, so a failure never comes
    // out as 0.
    default:
        return EIO;
    }
}

// Call it directly after the failing call, since another system call in between may replace the
// last error.
bool P_FailWithLastError() {
    errno = P_ErrnoOf(GetLastError());
    return false;
}

// Never creates a file. A failed open gives a WinHandle whose valid() is false, with the last
// error still there to read.
WinHandle P_OpenExisting(const std::wstring &path, DWORD access, DWORD flags) {
    return WinHandle(CreateFileW(path.c_str(), access, P_SHARE_ALL, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

bool P_IdentityOf(HANDLE handle, FileIdentity *identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return P_FailWithLastError();
    }
    identity->volume = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1
    // and low 2 give 4294967298.
    identity->index =
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity->links = info.nNumberOfLinks;
    identity->attributes = info.dwFileAttributes;
    return true;
}

namespace {

// The owner of the object, in a buffer the caller frees with LocalFree.
PSID OwnerOf(HANDLE handle, SE_OBJECT_TYPE type, PSECURITY_DESCRIPTOR *descriptor) {
    PSID owner = nullptr;
    // GetSecurityInfo returns its error code, so GetLastError is not consulted here.
    const DWORD error = GetSecurityInfo(handle, type, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                        nullptr, nullptr, descriptor);
    if (error != ERROR_SUCCESS) {
        errno = P_ErrnoOf(error);
        return nullptr;
    }
    return owner;
}

// This process's user, in a buffer of the caller's.
bool ThisUser(std::string &buffer) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return P_FailWithLastError();
    }
    DWORD size = 0;
    // This first call has no buffer and is meant to fail: it only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer.assign(size, '\0');
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    // Kept before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!ok) {
        errno = P_ErrnoOf(error);
    }
    return ok;
}

} // namespace

bool P_OwnedByThisUser(HANDLE handle, SE_OBJECT_TYPE type) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = OwnerOf(handle, type, &descriptor);
    if (owner == nullptr) {
        return false;
    }
    std::string user;
    // The user's SID lies inside `user` and the owner's inside `descriptor`, so both are kept
    // until the comparison is done.
    const bool mine =
        ThisUser(user) && EqualSid(owner, reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid);
    LocalFree(descriptor);
    return mine;
}

unsigned long long P_OwnerKey(HANDLE handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = OwnerOf(handle, SE_FILE_OBJECT, &descriptor);
    if (owner == nullptr) {
        return 0;
    }
    unsigned long long key = 0;
    char *text = nullptr;
    // The text is a separate allocation from the descriptor, so each gets its own LocalFree; if
    // the conversion fails, the key stays 0.
    if (ConvertSidToStringSidA(owner, &text)) {
        key = P_Checksum(text, strlen(text));
        LocalFree(text);
    }
    LocalFree(descriptor);
    return key;
}

std::wstring P_PathOfHandle(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return {};
        }
        // On success the count leaves out the terminator; when the buffer is too small it includes
        // it. A path of 300 characters first answers 301, the buffer grows to 302, and the second
        // call answers 300, which fits.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(n + 1);
    }
    // Tested before the shorter prefix, which it also begins with. Keeping the last backslash and
    // adding one turns \\?\UNC\server\share into \\server\share.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\" + path.substr(7);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}

// The descriptor still owns this handle, so it must not be closed or put in a WinHandle.
HANDLE P_HandleOfDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// After success, close the descriptor with the runtime's close, which closes the handle too.
int P_DescriptorOf(HANDLE handle, int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

// The system's random source, so that nobody can foretell the names of a
// save's files; where it fails, the clock, the process and a count still
// give each name of this process its own.
std::wstring P_RandomSuffix() {
    unsigned long long value = 0;
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
        static unsigned long long counter = 0;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        unsigned long long mix[3] = {static_cast<unsigned long long>(now.QuadPart),
                                     GetCurrentProcessId(), ++counter};
        value = P_Checksum(reinterpret_cast<const char *>(mix), sizeof(mix));
    }
    static constexpr wchar_t letters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::wstring suffix;
    for (int i = 0; i < 6; ++i) {
        // Takes base-62 digits, lowest first: a value of 63 gives "bbaaaa".
        suffix += letters[value % 62];
        value /= 62;
    }
    return suffix;
}
