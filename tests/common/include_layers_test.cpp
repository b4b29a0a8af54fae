// The folders form layers: start-up code in app/ may use every other folder,
// but nothing below it reaches up into app/, the toolkit includes only
// itself and the platform layers include only each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_root = fs::path(QUILLANE_TEST_DATA).parent_path().parent_path();

// Every project folder named by an include of the folder's sources, with the
// file and line that names it.
std::vector<std::string> IncludesOutside(const std::string &folder,
                                         const std::vector<std::string> &allowed) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([a-z_]+)/)");
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(source_root / folder)) {
        const std::string ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line)) {
                continue;
            }
            const std::string target = match[1];
            if (!fs::is_directory(source_root / target)) {
                continue; // a system header with a slash, such as "SDL/..."
            }
            bool ok = false;
            for (const std::string &a : allowed) {
                ok = ok || a == target;
            }
            if (!ok) {
                found.push_back(fs::relative(entry.path(), source_root).string() + ":" +
                                std::to_string(number) + ": " + line);
            }
        }
    }
    return found;
}

// Every include line of the folder's sources that matches the pattern, with
// the file and line, leaving out the files of the subfolders named in except.
std::vector<std::string> IncludesMatching(const std::string &folder, const std::regex &pattern,
                                          const std::vector<std::string> &except = {}) {
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(source_root / folder)) {
        const std::string ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) {
            continue;
        }
        const std::string name = fs::relative(entry.path(), source_root).string();
        bool excepted = false;
        for (const std::string &sub : except) {
            excepted = excepted || name.rfind(folder + "/" + sub + "/", 0) == 0;
        }
        if (excepted) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (std::regex_search(line, pattern)) {
                found.push_back(name + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    return found;
}

} // namespace

// The configuration store needs the toolkit's key numbering and nothing
// else of it.
TEST(IncludeLayers, ConfigurationTakesOnlyTheKeyCodesFromTheToolkit) {
    static const std::regex toolkit_include(R"(^\s*#\s*include\s*"glyphdeck/(?!gd_keys\.h"))");
    for (const std::string &line : IncludesMatching("config", toolkit_include)) {
        ADD_FAILURE() << line;
    }
}

// SDL stays behind the toolkit's back-end table: only its SDL back end
// includes it.
TEST(IncludeLayers, OnlyTheSdlBackEndOfTheToolkitIncludesSdl) {
    static const std::regex sdl_include(R"(^\s*#\s*include\s*[<"]SDL)");
    for (const std::string &line : IncludesMatching("glyphdeck", sdl_include, {"sdl"})) {
        ADD_FAILURE() << line;
    }
}

TEST(IncludeLayers, FoldersIncludeOnlyWhatLiesBelowThem) {
    const std::vector<std::string> below_app = {"common", "platform", "config",     "glyphdeck",
                                                "setup",  "net",      "multiplayer"};
    struct Case {
        std::string folder;
        std::vector<std::string> allowed;
    };
    const std::vector<Case> cases = {
        {"glyphdeck", {"glyphdeck"}},
        {"platform", {"platform"}},
        {"common", {"common", "platform"}},
        {"config", below_app},
        {"setup", below_app},
        {"net", below_app},
        {"multiplayer", below_app},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(fs::is_directory(source_root / c.folder)) << c.folder;
        for (const std::string &line : IncludesOutside(c.folder, c.allowed)) {
            ADD_FAILURE() << line;
        }
    }
}
