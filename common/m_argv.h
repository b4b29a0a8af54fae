// The program-wide argument vector, with response files expanded.
#pragma once

extern int arg_count;
extern char **arg_list;

// Index of the first argument from 1 on that equals `name` ignoring ASCII
// case and has at least `following` arguments after it; 0 if there is none.
int M_FindArg(const char *name, int following);
// 1 if the option is present (no values required), else 0.
int M_HasArg(const char *name);
