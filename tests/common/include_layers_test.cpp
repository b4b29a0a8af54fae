// The folders form layers: start-up code in app/ may use every other folder;
// below it each folder includes only the folders (or single headers) its row
// names, so that nothing reaches up or sideways: the pages and the
// multiplayer windows share the launch below them but not each other, the
// toolkit includes only itself and the platform layer only itself. System
// headers have their places too: SDL in the toolkit only in its SDL back end,
// none in the pages' headers, and Windows' headers only in the platform layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_root = fs::path(QUILLANE_TEST_DATA).parent_path().parent_path();

// The folders of the program's sources, each a row of the table below.
const std::vector<std::string> all_folders = {
    "app", "common", "platform", "config", "glyphdeck", "setup", "net", "launch", "multiplayer"};

bool IsSource(const fs::directory_entry &entry) {
    const std::string ext = entry.path().extension().string();
    return entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".inc");
}

bool IsHeader(const fs::path &path) {
    return path.extension() == ".h" || path.extension() == ".inc";
}

// Calls take(file, number, line) for every line of the folder's sources.
template <typename Take> void ForEachLine(const std::string &folder, Take take) {
    for (const auto &entry : fs::recursive_directory_iterator(source_root / folder)) {
        if (!IsSource(entry)) {
            continue;
        }
        // With "/" between the folders on every system, as the rows write them.
        const std::string name = fs::relative(entry.path(), source_root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            take(name, number, line);
        }
    }
}

std::string Where(const std::string &file, int number, const std::string &line) {
    return file + ":" + std::to_string(number) + ": " + line;
}

bool Listed(const std::vector<std::string> &list, const std::string &item) {
    for (const std::string &entry : list) {
        if (entry == item) {
            return true;
        }
    }
    return false;
}

} // namespace

// What each folder may include of the project: whole folders, or one header
// of a folder ("glyphdeck/gd_keys.h": the configuration store needs the
// toolkit's key numbering and nothing else of it). A folder included that has
// no row of its own is reported too, so that a new folder gets its rule.
TEST(IncludeLayers, FoldersIncludeOnlyWhatTheirRowAllows) {
    struct Row {
        std::string folder;
        std::vector<std::string> allowed;
    };
    const std::vector<Row> rows = {
        {"app", all_folders},
        {"common", {"common", "platform"}},
        {"platform", {"platform"}},
        {"config", {"config", "common", "platform", "glyphdeck/gd_keys.h"}},
        {"glyphdeck", {"glyphdeck"}},
        {"setup", {"setup", "common", "config", "glyphdeck", "launch", "platform"}},
        {"net", {"net", "common", "platform"}},
        {"launch", {"launch", "common", "config", "glyphdeck", "platform"}},
        {"multiplayer", {"multiplayer", "common", "config", "glyphdeck", "launch", "net"}},
    };
    static const std::regex include_line(R"(^\s*#\s*include\s*"([a-z_]+)/([^"]+)\")");
    for (const Row &row : rows) {
        ASSERT_TRUE(fs::is_directory(source_root / row.folder)) << row.folder;
        ForEachLine(row.folder, [&](const std::string &file, int number, const std::string &line) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line)) {
                return;
            }
            const std::string target = match[1];
            if (!fs::is_directory(source_root / target)) {
                return; // a system header with a slash, such as "SDL/..."
            }
            EXPECT_TRUE(Listed(all_folders, target))
                << "no row for " << target << ": " << Where(file, number, line);
            const std::string header = target + "/" + match[2].str();
            if (!Listed(row.allowed, target) && !Listed(row.allowed, header)) {
                ADD_FAILURE() << Where(file, number, line);
            }
        });
    }
}

// Where system headers may be included: in the folders searched, only in the
// files under one of the allowed paths (and, for a row of headers only, in no
// header at all).
TEST(IncludeLayers, SystemHeadersOnlyWhereTheirRowAllows) {
    static const char sdl[] = R"(^\s*#\s*include\s*[<"]SDL)";
    struct Row {
        const char *what;
        const char *pattern; // of the include line, ignoring case
        std::vector<std::string> searched;
        std::vector<std::string> allowed; // path prefixes
        bool headers_only;                // only the headers of `searched` are checked
    };
    const std::vector<Row> rows = {
        // SDL stays behind the toolkit's back-end table.
        {"SDL in the toolkit", sdl, {"glyphdeck"}, {"glyphdeck/sdl/"}, false},
        // The gamepad pages hold the controller's handle without SDL.
        {"SDL in the pages' headers", sdl, {"setup"}, {}, true},
        {"Windows' headers",
         R"(^\s*#\s*include\s*[<"](windows|winsock2|ws2tcpip|shellapi|shlobj|shlwapi|winternl)\.h[>"])",
         all_folders,
         {"platform/"},
         false},
    };
    for (const Row &row : rows) {
        const std::regex pattern(row.pattern, std::regex::icase);
        for (const std::string &folder : row.searched) {
            ForEachLine(folder, [&](const std::string &file, int number, const std::string &line) {
                if ((row.headers_only && !IsHeader(file)) || !std::regex_search(line, pattern)) {
                    return;
                }
                bool allowed = false;
                for (const std::string &prefix : row.allowed) {
                    allowed = allowed || file.rfind(prefix, 0) == 0;
                }
                if (!allowed) {
                    ADD_FAILURE() << row.what << ": " << Where(file, number, line);
                }
            });
        }
    }
}
