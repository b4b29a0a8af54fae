/*
 * Identifies an open file by the device and inode that fstat reports for its descriptor, not by
 * its path.
 */
#include "platform/p_file_id.h"

#include <sys/stat.h>

bool P_FileIdOf(FILE *file, P_FileId *id) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        return false;
    }
    *id = {static_cast<unsigned long long>(info.st_dev),
           static_cast<unsigned long long>(info.st_ino)};
    return true;
}
