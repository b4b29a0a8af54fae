// A program that shows what the platform layer does at a process's start,
// for the tests that run it as a child:
//   platform_probe version          exit status 32 where the games' default
//                                   colour depth is 32 bits, else 0
//   platform_probe arguments ...    prints each argument as the program
//                                   reads it, as hexadecimal UTF-8, a line each
//   platform_probe streams          provides the standard streams (falling
//                                   back to $QUILLANE_PROBE_FALLBACK), then
//                                   writes a line to each
//   platform_probe box TEXT         shows TEXT in the fatal error box, then
//                                   ends with exit status 7
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/p_arguments.h"
#include "platform/p_dialog.h"
#include "platform/p_version.h"

namespace {

std::string FallbackDirectory() {
    const char *directory = getenv("QUILLANE_PROBE_FALLBACK");
    return directory != nullptr ? directory : "";
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "version") == 0) {
        return P_PrefersTrueColour() ? 32 : 0;
    }
    if (argc >= 2 && strcmp(argv[1], "arguments") == 0) {
        int count = 0;
        char **arguments = P_ProgramArguments(argc, argv, &count);
        for (int i = 2; i < count; ++i) {
            for (const char *c = arguments[i]; *c != '\0'; ++c) {
                printf("%02x", static_cast<unsigned char>(*c));
            }
            printf("\n");
        }
        return arguments[count] == nullptr ? 0 : 1;
    }
    if (argc >= 2 && strcmp(argv[1], "streams") == 0) {
        P_ProvideStandardStreams(FallbackDirectory);
        printf("to standard output\n");
        fprintf(stderr, "to standard error\n");
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "box") == 0) {
        int count = 0;
        char **arguments = P_ProgramArguments(argc, argv, &count);
        P_ShowErrorBox(arguments[2]);
        return 7;
    }
    return 2;
}
