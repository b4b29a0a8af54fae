#include "app/su_usage.h"

#include <cstdio>
#include <cstring>

namespace {

// The options the setup tool itself takes; everything else is the game's.
const char usage[] = "Usage: %s [OPTION]... [ARGUMENT]... [@RESPONSE-FILE]...\n"
                     "Sets up a Quillane game (Vorl, Sarvane, Tamsk or Orvene) and starts it.\n"
                     "\n"
                     "  -game NAME          the game to set up: vorl, sarvane, tamsk or orvene\n"
                     "  -config FILE        the main configuration file\n"
                     "  -extraconfig FILE   the extra configuration file\n"
                     "  -nogui              fatal errors on standard error only, without a window\n"
                     "  -port PORT          the UDP port of network games, 1 to 65535 (2342)\n"
                     "  @FILE               further arguments, read from FILE\n"
                     "  -h, --help          print this and end\n"
                     "  --version           print the version and end\n"
                     "\n"
                     "The game is chosen by -game, else by the program's name, else by the\n"
                     "installed data files. The other arguments are passed on to the game when\n"
                     "it is started from the main menu. See quillane-setup(6).\n";

// The program's file name, as it was started (a game's link names itself).
const char *ProgramName(const char *path) {
    if (path == nullptr || *path == '\0') {
        return "quillane-setup";
    }
    const char *slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace

bool SU_PrintRequestedInfo(int argc, char **argv) {
    if (argc < 2) {
        return false;
    }
    const char *first = argv[1];
    if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) {
        printf(usage, ProgramName(argv[0]));
    } else if (strcmp(first, "--version") == 0) {
        printf("quillane-setup %s\n", QUILLANE_VERSION);
    } else {
        return false;
    }
    return true;
}
