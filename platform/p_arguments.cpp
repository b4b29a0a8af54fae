// Arguments and standard streams as the system hands them to the program.
#include "platform/p_arguments.h"

char **P_ProgramArguments(int argc, char **argv, int *count) {
    *count = argc;
    return argv;
}

void P_ProvideStandardStreams(std::string (*)()) {}
