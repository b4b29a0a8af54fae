#include "platform/p_temp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/p_file.h"

namespace {

// An environment variable that names a directory; an empty one counts as
// unset (it would put the files at the root).
const char *DirectoryFrom(const char *name) {
    const char *value = getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The directory made when no variable names one; empty while there is none.
std::string private_directory;

} // namespace

std::string P_TempDirectory() {
    for (const char *name : {"TEMP", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        if (const char *dir = DirectoryFrom(name)) {
            return dir;
        }
    }
    if (private_directory.empty()) {
        private_directory = P_MakePrivateDirectory("/tmp/quillane-");
        if (private_directory.empty()) {
            fprintf(stderr, "No private directory could be made under /tmp: %s\n", strerror(errno));
            // Below a file that is no directory nothing can be created, by
            // this user or another, so the launch is refused. A fixed name
            // in /tmp would do, unless another user made it first: then the
            // files would lie in their directory, for them to replace.
            return "/dev/null";
        }
    }
    return private_directory;
}

void P_ReleaseTempDirectory() {
    if (!private_directory.empty() && rmdir(private_directory.c_str()) == 0) {
        private_directory.clear();
    }
}
