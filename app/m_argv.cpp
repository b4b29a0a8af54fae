/*
 * Defines the argument count and vector that the program's parts share.
 */
#include "app/m_argv.h"

int arg_count;
char **arg_list;

int M_FindArg(const char *, int) { return 0; }
int M_HasArg(const char *) { return 0; }
void M_ExpandResponseFiles() {}
