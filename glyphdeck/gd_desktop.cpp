#include "glyphdeck/gd_desktop.h"

#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

void GD_PlatformOpenAddress(const char *address) {
    // Everything the children need is prepared before forking.
    char program[] = "xdg-open";
    char *argv[] = {program, const_cast<char *>(address), nullptr};
    const pid_t middle = fork();
    if (middle < 0) {
        return;
    }
    if (middle == 0) {
        // The middle child starts the opener and ends at once, so that the
        // opener is adopted by init and nobody has to wait for it.
        const pid_t opener = fork();
        if (opener == 0) {
            execvp(program, argv);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}
