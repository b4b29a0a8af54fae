// What the program says about itself when asked on the command line.
#pragma once

// When the first argument is "--help" or "-h" (the usage) or "--version",
// prints that on standard output and gives true: the caller ends with
// status 0 before anything else starts. Otherwise gives false.
bool SU_PrintRequestedInfo(int argc, char **argv);
