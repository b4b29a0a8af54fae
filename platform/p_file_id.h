// Telling whether two open files are the same file, whatever names they
// were opened by.
#pragma once

#include <cstdio>

struct P_FileId {
    unsigned long long device; // POSIX: the device; Windows: the volume's serial number
    unsigned long long index;  // POSIX: the inode; Windows: the file's index on the volume
    bool operator==(const P_FileId &other) const {
        return device == other.device && index == other.index;
    }
};

// The identity of the open file; false when it cannot be told.
bool P_FileIdOf(FILE *file, P_FileId *id);
