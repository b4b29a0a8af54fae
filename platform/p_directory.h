// Listing directories, and where this platform keeps game data.
#pragma once

#include <string>
#include <vector>

enum class DirectoryListing {
    read,       // the names were read
    missing,    // nothing of that name, or no directory
    unreadable, // a directory that may not be listed (or another failure)
};

// Reads the names of the entries of `directory` (UTF-8; "" stands for the
// root, on Windows the current drive's) into `*names`, "." and ".."
// included.
DirectoryListing P_ListDirectory(const std::string &directory, std::vector<std::string> *names);

// The directories where users of this platform keep game data, beside the
// ones every platform searches: on Linux the user's data directory, then
// each system data directory, following the XDG base directory rules (unset,
// empty and relative values do not count), with "games/quillane" below
// each; none on Windows, whose games record their installs in the registry.
std::vector<std::string> P_GameDataDirectories();
