#include "common/su_help.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/p_process.h"

namespace {

namespace fs = std::filesystem;

std::string LocalBase() {
    std::string program = P_OwnExecutablePath();
    std::string dir = program.empty() ? std::string(".") : fs::path(program).parent_path().string();
    return SU_FileAddress(SU_FindHelpDirectory(dir)) + "/";
}

} // namespace

std::string SU_FindHelpDirectory(const std::string &program_dir) {
    const std::vector<fs::path> candidates = {
        fs::path(program_dir) / QUILLANE_HELP_FROM_BINDIR,
        fs::path(program_dir) / QUILLANE_HELP_IN_BUILD_TREE,
        fs::path(QUILLANE_HELP_INSTALLED),
    };
    for (const fs::path &dir : candidates) {
        std::error_code error;
        if (fs::is_regular_file(dir / ("setup" QUILLANE_HELP_SUFFIX), error)) {
            fs::path canonical = fs::weakly_canonical(dir, error);
            return (error ? dir : canonical).string();
        }
    }
    return fs::path(QUILLANE_HELP_INSTALLED).string();
}

std::string SU_FileAddress(const std::string &path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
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
