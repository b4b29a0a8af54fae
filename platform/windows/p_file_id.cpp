/*
 * Tells which file an open stream refers to, by volume and index.
 */
#include "platform/p_file_id.h"

#include "platform/windows/p_win_file.h"

bool P_FileIdOf(FILE *file, P_FileId *id) {
    FileIdentity identity;
    if (!P_IdentityOf(P_HandleOfDescriptor(_fileno(file)), &identity)) {
        // `*id` keeps its old value.
        return false;
    }
    *id = {identity.volume, identity.index};
    return true;
}
