// The data file search path and the probing of it.
#include "app/d_iwad.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>

#include "common/i_system.h"
#include "common/m_misc.h"
#include "platform/p_directory.h"
#include "platform/p_paths.h"

namespace {

std::vector<std::string> search_path;
bool search_path_built = false;

void AddDirectory(std::string directory) {
    if (search_path.size() < MAX_SEARCH_PATH_ENTRIES) {
        search_path.push_back(std::move(directory));
    }
}

std::string JoinPath(const std::string &directory, const char *name) {
    std::string path = directory;
    path += PATH_SEPARATOR;
    path += name;
    return path;
}

// Install records of the classic editions: the uninstaller's command line,
// "<directory>\uninstl.exe /S <install directory>".
constexpr const char *UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char *uninstall_editions[] = {
    "Vorl Classic Edition",
    "Vorl II Classic Edition",
    "Final Vorl Classic Edition",
    "Sarvane Classic Edition",
};

struct RegistryValue {
    const char *key_path;
    const char *value_name;
};

// Anthology editions, each recorded by its install directory, under which
// the games lie in these subdirectories.
constexpr RegistryValue anthology_editions[] = {
    {"Software\\Quillane\\Anthology\\Vorl", "InstallPath"},
    {"Software\\Quillane\\Anthology\\Vorl II", "InstallPath"},
    {"Software\\Quillane\\Anthology\\Final Vorl", "InstallPath"},
    {"Software\\Quillane\\Anthology\\Sarvane", "InstallPath"},
    {"Software\\Quillane\\Anthology\\Tamsk", "InstallPath"},
};
constexpr const char *anthology_subdirectories[] = {
    ".", "vorl", "vorl2", "finalvorl", "sarvane", "tamsk",
};

// The game store client: one install directory with a folder per game.
constexpr RegistryValue store_client = {"Software\\Quillane\\Store Client", "InstallPath"};
constexpr const char *store_folders[] = {
    "vorl", "vorl2", "morvessa", "oxa", "bimm", "sarvane", "tamsk", "orvene",
};

// Directories at the root of the filesystem where the games used to be
// installed.
constexpr const char *classic_directories[] = {
    "vorl2",  "morvessa", "oxa",      "vorl_se", "vorl",    "vorls",
    "vorlsw", "sarvane",  "sarvn_se", "tamsk",   "tamskdk", "orvene",
};

void AddUninstallRecords() {
    const std::string marker = std::string(PATH_SEPARATOR_TEXT) + "uninstl.exe /S ";
    for (const char *edition : uninstall_editions) {
        const std::string key = std::string(UNINSTALL_KEY) + edition;
        char *command =
            D_ReadRegistryText(RegistryRoot::local_machine, key.c_str(), "UninstallString");
        if (command == nullptr) {
            continue;
        }
        if (const char *found = strstr(command, marker.c_str())) {
            AddDirectory(found + marker.size());
        }
        free(command);
    }
}

void AddAnthologyEditions() {
    for (const RegistryValue &value : anthology_editions) {
        char *directory =
            D_ReadRegistryText(RegistryRoot::local_machine, value.key_path, value.value_name);
        if (directory == nullptr) {
            continue;
        }
        for (const char *subdirectory : anthology_subdirectories) {
            AddDirectory(JoinPath(directory, subdirectory));
        }
        free(directory);
    }
}

void AddStoreClient() {
    char *directory = D_ReadRegistryText(RegistryRoot::local_machine, store_client.key_path,
                                         store_client.value_name);
    if (directory == nullptr) {
        return;
    }
    for (const char *folder : store_folders) {
        AddDirectory(std::string(directory) + PATH_SEPARATOR + "games" + PATH_SEPARATOR + folder);
    }
    free(directory);
}

void AddDataDirectories() {
    for (std::string &directory : P_GameDataDirectories()) {
        AddDirectory(std::move(directory));
    }
}

} // namespace

char *D_ReadRegistryText(RegistryRoot root, const char *key_path, const char *value_name) {
    return P_ReadRegistryText(root, key_path, value_name);
}

int D_PathNamesFile(const char *path, const char *name) {
    const size_t path_length = strlen(path), name_length = strlen(name);
    if (path_length <= name_length) {
        return 0;
    }
    const char *tail = path + path_length - name_length;
    return tail[-1] == PATH_SEPARATOR && strcasecmp(tail, name) == 0;
}

void D_BuildSearchPath() {
    if (search_path_built) {
        return;
    }
    search_path_built = true;

    AddDirectory(".");
    if (const char *dir = getenv("VORLWADDIR")) {
        AddDirectory(dir);
    }
    if (const char *path = getenv("VORLWADPATH")) {
        // Every piece counts, empty ones included.
        const std::string list = path;
        size_t start = 0;
        while (true) {
            const size_t end = list.find(';', start);
            AddDirectory(list.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    AddUninstallRecords();
    AddAnthologyEditions();
    AddStoreClient();
    AddDataDirectories();
    for (const char *directory : classic_directories) {
        AddDirectory(std::string(PATH_SEPARATOR_TEXT) + directory);
    }
}

namespace {

// The names in each directory of the search path, in lower case, read once
// for a whole series of searches. Every case spelling of a file name agrees
// with the name ignoring case, so a directory that holds no such entry
// cannot hold any spelling, and probing it can be skipped: one listing per
// directory instead of several probes per name and directory. The found
// paths stay exactly those the probes give.
class DirectoryIndex {
  public:
    // False only when the directory surely holds no spelling of the name.
    bool MayHold(const std::string &directory, const char *name) {
        auto [it, inserted] = listings_.try_emplace(directory);
        if (inserted) {
            it->second = Read(directory);
        }
        const Listing &listing = it->second;
        if (listing.state == DirectoryListing::unreadable) {
            return true;
        }
        return listing.state == DirectoryListing::read &&
               listing.names.count(M_AsciiLowerCase(name)) > 0;
    }

  private:
    struct Listing {
        DirectoryListing state = DirectoryListing::missing;
        std::set<std::string> names;
    };

    static Listing Read(const std::string &directory) {
        Listing listing;
        // The directory as the joined path sees it: an empty entry stands
        // for the root. Nothing lies below what does not exist or is no
        // directory; anything else (no permission to list, say) is left to
        // probing.
        std::vector<std::string> names;
        listing.state = P_ListDirectory(directory, &names);
        for (const std::string &name : names) {
            listing.names.insert(M_AsciiLowerCase(name));
        }
        return listing;
    }

    std::map<std::string, Listing> listings_;
};

char *FindDataFile(const char *name, DirectoryIndex *index) {
    if (char *found = M_FindCaseVariant(name)) {
        return found;
    }
    D_BuildSearchPath();
    for (const std::string &entry : search_path) {
        // An entry may name the data file itself rather than its directory.
        if (D_PathNamesFile(entry.c_str(), name)) {
            if (char *found = M_FindCaseVariant(entry.c_str())) {
                return found;
            }
        }
        if (index != nullptr && !index->MayHold(entry, name)) {
            continue;
        }
        if (char *found = M_FindCaseVariant(JoinPath(entry, name).c_str())) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

char *D_FindDataFile(const char *name) {
    return FindDataFile(name, nullptr);
}

const DataFileInfo **D_FindInstalledDataFiles(int mask) {
    auto **result =
        static_cast<const DataFileInfo **>(calloc(DATA_FILE_COUNT + 1, sizeof(DataFileInfo *)));
    if (result == nullptr) {
        I_Error("D_FindInstalledDataFiles: Failed to allocate the list");
    }
    auto selected = [mask](const DataFileInfo &info) { return (mask & (1 << info.variant)) != 0; };
    // The names of the table hold no path separator, so each is looked for
    // right in the directories of the search path, which the index lists.
    // Listing a directory costs more than probing it for a single name, so
    // the index serves only searches for several.
    int wanted = 0;
    for (const DataFileInfo &info : data_file_table) {
        wanted += selected(info);
    }
    DirectoryIndex index;
    DirectoryIndex *use_index = wanted > 1 ? &index : nullptr;
    int count = 0;
    for (const DataFileInfo &info : data_file_table) {
        if (!selected(info)) {
            continue;
        }
        if (char *found = FindDataFile(info.name, use_index)) {
            free(found);
            result[count++] = &info;
        }
    }
    return result;
}

const std::vector<std::string> &D_SearchPath() {
    return search_path;
}

void D_ResetSearchPathForTests() {
    search_path.clear();
    search_path_built = false;
}
