#include "common/su_help.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/p_process.h"

namespace {

namespace fs = std::filesystem;

// Paths are UTF-8 text in the program (on every system: Windows' own
// narrow form would be its ANSI code page).
fs::path PathOf(const std::string &text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const fs::path &path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string LocalBase() {
    std::string program = P_OwnExecutablePath();
    std::string dir = program.empty() ? std::string(".") : TextOf(PathOf(program).parent_path());
    return SU_FileAddress(SU_FindHelpDirectory(dir)) + "/";
}

// A path that begins with a drive letter and a colon ("C:\..." or
// "C:/...") is a Windows one.
bool HasDrive(const std::string &path) {
    const char d = path.size() >= 3 ? path[0] : '\0';
    return ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z')) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

} // namespace

std::string SU_FindHelpDirectory(const std::string &program_dir) {
    const std::vector<fs::path> candidates = {
        PathOf(program_dir) / QUILLANE_HELP_FROM_BINDIR,
        PathOf(program_dir) / QUILLANE_HELP_IN_BUILD_TREE,
        fs::path(QUILLANE_HELP_INSTALLED),
    };
    for (const fs::path &dir : candidates) {
        std::error_code error;
        if (fs::is_regular_file(dir / ("setup" QUILLANE_HELP_SUFFIX), error)) {
            fs::path canonical = fs::weakly_canonical(dir, error);
            return TextOf(error ? dir : canonical);
        }
    }
    return TextOf(fs::path(QUILLANE_HELP_INSTALLED));
}

std::string SU_FileAddress(const std::string &path) {
    static const char hex[] = "0123456789ABCDEF";
    // A Windows path names its drive after a slash ("file:///C:/...") and
    // separates its parts with backslashes, which an address writes as
    // slashes; the colon of the drive stays as it is.
    const bool windows = HasDrive(path);
    std::string address = windows ? "file:///" : "file://";
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~' || (windows && i == 1);
        if (windows && c == '\\') {
            address += '/';
        } else if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += hex[c >> 4];
            address += hex[c & 15];
        }
    }
    return address;
}

const char *SU_HelpAddress(const char *page) {
    static const std::string base =
        std::string(QUILLANE_HELP_BASE).empty() ? LocalBase() : std::string(QUILLANE_HELP_BASE);
    static std::map<std::string, std::string> addresses;
    auto [entry, added] = addresses.try_emplace(page);
    if (added) {
        entry->second = base + page + QUILLANE_HELP_SUFFIX;
    }
    return entry->second.c_str();
}
