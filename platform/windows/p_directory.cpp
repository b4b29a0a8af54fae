// Directory listings through the wide find calls.
#include "platform/p_directory.h"

#include "platform/p_charset.h"

#include <windows.h>

DirectoryListing P_ListDirectory(const std::string &directory, std::vector<std::string> *names) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(P_Utf8ToWide(directory + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // No such path, or a file where a directory was named.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                       error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME
                   ? DirectoryListing::missing
                   : DirectoryListing::unreadable;
    }
    do {
        names->push_back(P_WideToUtf8(entry.cFileName));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return DirectoryListing::read;
}

std::vector<std::string> P_GameDataDirectories() {
    return {};
}
