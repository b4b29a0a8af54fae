// The search for installed game data files.
#pragma once

#include <string>
#include <vector>

#include "common/d_mode.h"
#include "platform/p_registry.h"

// The search path holds at most this many directories; later ones are
// dropped.
inline constexpr int MAX_SEARCH_PATH_ENTRIES = 128;

// Newly allocated text of a registry value (freed by the caller with
// free()), or null when it is missing or not a text.
char *D_ReadRegistryText(RegistryRoot root, const char *key_path, const char *value_name);
// 1 if the path ends with a path separator followed by the name, the name
// compared ignoring ASCII case; else 0.
int D_PathNamesFile(const char *path, const char *name);
// Builds the list of directories searched for data files: the current
// directory, VORLWADDIR, the entries of VORLWADPATH (separated by ';'),
// install records of the registry, the platform's game data directories
// (P_GameDataDirectories), and the classic install directories at the root
// (of the current drive, on Windows). Only the first call does anything.
void D_BuildSearchPath();
// Newly allocated path of an existing data file of that name, in any of the
// case spellings M_FindCaseVariant tries, or null.
char *D_FindDataFile(const char *name);
// Heap array (freed by the caller with free()) of the rows of
// data_file_table whose variant bit is set in `mask` and whose file is
// found, in table order, ended by a null pointer.
const DataFileInfo **D_FindInstalledDataFiles(int mask);

// The search path as built so far.
const std::vector<std::string> &D_SearchPath();
// Forgets the search path, so that the next search builds it again from
// the environment as it is then. For tests only.
void D_ResetSearchPathForTests();
