// The configuration store: the compiled-in registry of the variables of the
// two configuration files, and the reading and writing of those files.
#pragma once

#include <string>

#include "platform/p_file.h"

enum ConfigType : int {
    DEFAULT_INT = 0,
    DEFAULT_INT_HEX = 1,
    DEFAULT_STRING = 2,
    DEFAULT_FLOAT = 3,
    DEFAULT_KEY = 4,
};

struct ConfigVariable {
    const char *name;
    void *location; // the owner's storage, null until attached
    ConfigType type;
    int read_scancode; // keys: the scan code last read, 0 if none
    int read_key;      // keys: the key code that scan code gave
    int bound;
};

struct ConfigCollection {
    ConfigVariable *variables;
    int count;
    std::string path;
};

// The most bytes a string value may hold between its quotes: the reader
// (and the games) take at most 99 bytes after a name, and the two quotes
// count among them. A longer value would be cut, and its rest read back as
// a setting of its own.
inline constexpr int M_CONFIG_STRING_MAX = 97;

extern ConfigCollection main_config;
extern ConfigCollection extra_config;

// Scan codes 0 to 127 to key codes (0: no key).
extern const int scancode_key_table[128];

void M_AttachIntVariable(const char *name, int *location);
void M_AttachFloatVariable(const char *name, float *location);
// The string must be a heap copy (or null): the variable owns it, and a new
// value read from a file replaces and frees it.
void M_AttachStringVariable(const char *name, char **location);

ConfigVariable *M_LookupVariable(const char *name);
// Stores the text as loading would; 0 if the variable is not bound.
int M_SetVariableText(const char *name, const char *text);

// The default file names of the chosen game; the strings are not copied.
void M_SetDefaultFileNames(const char *main_name, const char *extra_name);
// The directory the default files lie in; empty is the working directory.
void M_SetConfigDir(const char *dir);

void M_LoadConfiguration();
// Writes the main file and the extra file as a pair (see P_ReplaceFiles),
// the extra one even when the main one could not be written. False when
// either was not saved, refused (a read-only file, another program saving
// it) or failed; `failure`, when given, then names each such file and the
// reason, a line each. `wait` is called while another program's save of
// the same files is waited for.
bool M_SaveConfiguration(std::string *failure = nullptr, P_SaveWaitCallback wait = nullptr,
                         void *wait_data = nullptr);
// Writes both collections to new private files at these paths instead (see
// P_CreatePrivateFile); false, with neither left, if either could not be
// created or written.
bool M_SaveConfigurationTo(const char *main_path, const char *extra_path);

// Replaces the string a variable owns by a heap copy of `text`.
void M_ReplaceString(char **location, const char *text);
