// Directory listings through opendir, and the XDG data directories.
#include "platform/p_directory.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>

DirectoryListing P_ListDirectory(const std::string &directory, std::vector<std::string> *names) {
    // The added slash makes "" open "/"; the names go behind any that `*names` already holds.
    DIR *dir = opendir((directory + "/").c_str());
    if (dir == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? DirectoryListing::missing
                                                   : DirectoryListing::unreadable;
    }
    while (const dirent *entry = readdir(dir)) {
        // Copied at once, since the next readdir may overwrite the entry.
        names->emplace_back(entry->d_name);
    }
    closedir(dir);
    return DirectoryListing::read;
}

std::vector<std::string> P_GameDataDirectories() {
    std::vector<std::string> directories;
    const char *data_home = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME falls through to HOME, just as an unset one does.
    if (data_home != nullptr && data_home[0] == '/') {
        directories.push_back(std::string(data_home) + "/games/quillane");
    } else if (const char *home = getenv("HOME"); home != nullptr && home[0] != '\0') {
        directories.push_back(std::string(home) + "/.local/share/games/quillane");
    }

    const char *data_dirs = getenv("XDG_DATA_DIRS");
    // Only an unset or empty list gets the defaults; a list of relative paths adds nothing.
    if (data_dirs == nullptr || data_dirs[0] == '\0') {
        data_dirs = "/usr/local/share:/usr/share";
    }
    const std::string dirs = data_dirs;
    size_t start = 0;
    // With "/a:b" (size 4) `start` goes 0, 3, 5: "/a" is kept, "b" is skipped, and 5 ends the
    // loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            directories.push_back(dir + "/games/quillane");
        }
        start = end + 1;
    }
    return directories;
}
