// The setup tool's private state directory and the locks kept in it.
#pragma once

#include <cstddef>
#include <string>

// The state directory's path: $XDG_STATE_HOME/quillane-setup when that
// variable holds an absolute path (a relative one is ignored), else
// $HOME/.local/state/quillane-setup. On Windows: quillane-setup in the
// user's local application data folder. Empty when neither can be told.
std::string P_StateDirectoryPath();

// Keeps the state directory below `base` from now on, in place of where the
// system says (test programs keep one of their own); empty: where the
// system says again.
void P_SetStateDirectoryBase(const std::string &base);

// Opens the state directory (O_DIRECTORY), making it and the directories
// above it where missing when `make` is set (ENOENT otherwise). The
// directory itself is never reached through a symbolic link, and is used
// only when it is this effective user's and nobody else may enter it (mode
// 0700): -1 with errno otherwise (ELOOP for a link, EPERM for a directory
// that is not private). On Windows the descriptor holds the directory open
// so that it cannot be renamed or removed while it is used; a reparse
// point in its place is ELOOP, one owned by another user EPERM.
int P_OpenStateDirectory(bool make = true);

// Checks `state_fd` is an open directory that is this effective user's and
// closed to everyone else.
bool P_StateDirectoryIsPrivate(int state_fd);

// A checksum of bytes (64-bit FNV-1a): it tells a whole copy from a torn one.
unsigned long long P_Checksum(const char *data, size_t size);

// A lock of the state directory for one file, named by the file's device
// and inode. Taken without blocking; the file name is removed again before
// the lock is let go, so that locks do not pile up.
class StateLock {
  public:
    StateLock() = default;
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;
    StateLock(StateLock &&other) noexcept;
    StateLock &operator=(StateLock &&other) noexcept;
    ~StateLock() { Release(); }

    // Tries once to take the lock named `name` in `state_fd`; false with
    // errno EWOULDBLOCK while another process holds it.
    bool TryTake(int state_fd, const std::string &name);
    void Release();
    bool held() const { return fd_ >= 0; }

  private:
    int state_fd_ = -1;
    int fd_ = -1;
    std::string name_;
};

// The names in the state directory that belong to the file of this device
// and inode: its lock and its journal.
// (On Windows: the volume's serial number and the file's index.)
std::string P_LockName(unsigned long long device, unsigned long long inode);
std::string P_JournalName(unsigned long long device, unsigned long long inode);
