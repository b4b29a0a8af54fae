// An install into a scratch prefix: its files, the desktop entries and their
// validator, the icons against the window icon, the manual page and its lint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/su_icon.h"
#include "dist/dist_support.h"

namespace fs = std::filesystem;
using dist::families;
using dist::LinkName;
using dist::Output;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;

namespace {

// GoogleTest makes a new fixture object for each test, so each one gets its own prefix and its own
// install, and no test sees what another left behind. SetUp() fills prefix_, Path() turns a path
// relative to the prefix into a full one.
class Installed : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the tests may take a
        // finished install for granted.
        auto result = dist::Install(prefix_.path());
        ASSERT_EQ(result.status, 0) << result.out << result.err;
    }
    std::string Path(const std::string &relative) const { return prefix_ / relative; }

    TempDir prefix_;
};

// Two sets of prefix-relative names are built, one from the lists in dist and one from walking the
// tree. Comparing them whole catches a missing file as well as an extra one.
TEST_F(Installed, HoldsTheProgramItsLinksAndItsDesktopFilesAndNothingElse) {
    std::set<std::string> expected;
    // Below any prefix but /usr the programs go to bin/.
    for (const std::string &file : dist::InstalledFiles("bin")) {
        expected.insert(file);
        // symlink_status() does not follow links, so a link standing where a regular file belongs
        // fails here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(file)))) << file;
    }
    EXPECT_EQ(access(Path("bin/quillane-setup").c_str(), X_OK), 0);
    for (const auto &[link, target] : dist::InstalledLinks("bin")) {
        expected.insert(link);
        // Fatal, because read_symlink() below throws for anything that is not a link.
        ASSERT_TRUE(fs::is_symlink(Path(link))) << link;
        // Relative, so that the install may be moved as a whole.
        EXPECT_EQ(fs::read_symlink(Path(link)), target);
    }

    // The help pages are looked at on their own.
    const std::vector<std::string> pages = dist::HelpPages();
    std::set<std::string> found;
    // Plain directories are not recorded. is_directory() follows links, so is_symlink() is asked
    // as well, or a link to a directory would drop out of the set.
    for (const auto &entry : fs::recursive_directory_iterator(prefix_.path())) {
        const bool page =
            std::find(pages.begin(), pages.end(), entry.path().filename().string()) != pages.end();
        // Lexically: the links are names of their own, not their targets.
        if ((!entry.is_directory() || entry.is_symlink()) && !page) {
            found.insert(entry.path().lexically_relative(prefix_.path()).string());
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_F(Installed, HoldsEveryHelpPageWhereTheProgramLooksForIt) {
    const std::vector<std::string> pages = dist::HelpPages();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(pages.empty());
    for (const std::string &page : pages) {
        // Compared by content with the page in the source tree, so an altered copy fails even
        // under the right name.
        EXPECT_EQ(ReadFile(Path(std::string(dist::help_dir) + "/" + page)),
                  ReadFile(std::string(QUILLANE_SOURCE_DIR) + "/app/help/" + page))
            << page;
    }
}

// Only keys of the "[Desktop Entry]" group are kept: lines before the first group, in other groups
// or without a "=" are passed over. When a key is repeated, the last value wins.
std::map<std::string, std::string> ReadDesktopEntry(const std::string &path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadFile(path));
    std::string line, group;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            group = line;
        } else if (group == "[Desktop Entry]" && line.find('=') != std::string::npos) {
            // Split at the first "=", so a value may hold more of them: "Exec=run --x=1" gives the
            // key "Exec" and the value "run --x=1".
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
    }
    return keys;
}

TEST_F(Installed, EachGameHasAValidDesktopEntryThatStartsItsLink) {
    for (const auto &family : families) {
        SCOPED_TRACE(family.title);
        const std::string file = Path("share/applications/" + LinkName(family) + ".desktop");
        TempDir scratch;
        auto check = RunProgram(QUILLANE_DESKTOP_FILE_VALIDATE, {file}, scratch.path());
        EXPECT_EQ(check.status, 0);
        // Warnings and hints count too.
        EXPECT_EQ(check.out + check.err, "");

        auto keys = ReadDesktopEntry(file);
        // Looking up a missing key with [] adds it with an empty value, so an absent key shows up
        // as a failed comparison and not as an exception.
        EXPECT_EQ(keys["Type"], "Application");
        EXPECT_EQ(keys["Name"], std::string(family.title) + " Setup");
        EXPECT_NE(keys["Comment"].find(family.title), std::string::npos) << keys["Comment"];
        // By its full path: a desktop started as root has no bin/ of this
        // prefix (nor /usr/games) on its PATH.
        EXPECT_EQ(keys["Exec"], Path("bin/" + LinkName(family)));
        EXPECT_EQ(keys["TryExec"], keys["Exec"]);
        // exists() follows the link, so a link whose target is gone fails too.
        EXPECT_TRUE(fs::exists(keys["Exec"]));
        EXPECT_EQ(keys["Terminal"], "false");
        EXPECT_EQ(keys["Categories"], "Game;");
        EXPECT_TRUE(fs::exists(Path(dist::svg_icon)));
        for (int size : dist::icon_sizes) {
            const std::string side = std::to_string(size);
            // The Icon key is used as a bare name that each size directory must hold: for a size
            // of 48 the file is share/icons/hicolor/48x48/apps/ plus that name and ".png".
            EXPECT_TRUE(fs::exists(Path("share/icons/hicolor/" + side + "x" + side + "/apps/" +
                                        keys["Icon"] + ".png")))
                << keys["Icon"] << " at " << size;
        }
    }
}

TEST_F(Installed, EveryIconIsTheWindowIconScaledByNearestNeighbour) {
    // Three bytes a pixel, row by row. The mask has one bit a pixel, so 32 * 32 / 8 = 128 bytes.
    uint8_t pixels[32 * 32 * 3];
    uint8_t mask[128];
    SU_IconPixels(pixels);
    SU_IconMask(pixels, mask);
    for (int size : dist::icon_sizes) {
        SCOPED_TRACE(size);
        // Decoded by another program than the one that wrote it.
        const std::string rgba =
            Output(QUILLANE_CONVERT, {Path(dist::IconPath(size)), "-depth", "8", "rgba:-"});
        // Four bytes a pixel. Fatal, because the loops below index the whole square and would read
        // past the end of shorter output.
        ASSERT_EQ(rgba.size(), static_cast<size_t>(size * size * 4));
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            // The centre of column x lies at (x + 0.5) / size of the width, which in whole numbers
            // is (2x + 1) * 32 / (2 * size), rounded down. For size 48, x = 0 gives 32 / 96 = 0, x
            // = 1 gives 96 / 96 = 1 and x = 47 gives 3040 / 96 = 31, so the result stays below 32.
            // The row must be rounded down before it is multiplied by 32, or its fraction would
            // leak into the column.
            for (int x = 0; x < size; ++x) {
                // The window icon's pixel whose square holds this pixel's centre.
                const int source =
                    (2 * y + 1) * 32 / (2 * size) * 32 + (2 * x + 1) * 32 / (2 * size);
                // The highest bit of a byte is its leftmost pixel: source 10 is byte 1, bit 7 - 2
                // = 5.
                const bool opaque = mask[source / 8] & (1 << (7 - source % 8));
                const auto *got =
                    reinterpret_cast<const uint8_t *>(rgba.data()) + (y * size + x) * 4;
                // Alpha must be exactly 0 or 255; a smoothed, half transparent edge counts as
                // wrong.
                bool same = got[3] == (opaque ? 255 : 0);
                // The colour is compared for opaque pixels only, since that of a transparent one
                // is never seen.
                for (int c = 0; c < 3 && opaque; ++c) {
                    same = same && got[c] == pixels[source * 3 + c];
                }
                // Counted rather than checked one by one, so that a wrong icon gives one failure
                // and not one for each pixel.
                wrong += !same;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Installed, TheScalableIconHoldsTheWindowIconsPixels) {
    uint8_t pixels[32 * 32 * 3];
    uint8_t mask[128];
    SU_IconPixels(pixels);
    SU_IconMask(pixels, mask);
    const std::string svg = ReadFile(Path(dist::svg_icon));
    // With this view box one SVG unit is one pixel of the window icon, which lets the rectangles'
    // coordinates serve as pixel indexes below.
    ASSERT_NE(svg.find(R"(viewBox="0 0 32 32")"), std::string::npos) << svg.substr(0, 300);
    // Each rectangle one row high: a run of pixels of one colour.
    std::vector<int> painted(32 * 32, -1); // the colour as 0xRRGGBB
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9a-f]{6})"/>)re");
    int rects = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it, ++rects) {
        const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), width = std::stoi((*it)[3]);
        // Both bounds are checked before painting, because painted has just 32 * 32 entries. The
        // pattern takes digits only, so x and y cannot be negative.
        ASSERT_LE(x + width, 32);
        ASSERT_LT(y, 32);
        for (int i = x; i < x + width; ++i) {
            // A rectangle with x = 3, y = 2 and width = 4 fills entries 67 to 70.
            painted[y * 32 + i] = std::stoi((*it)[4], nullptr, 16);
        }
    }
    EXPECT_EQ(svg.find("<rect"), svg.find("<rect x=")) << "every shape is a pixel run";
    // A floor that fails when the pattern matches next to nothing, for instance after the way the
    // rectangles are written has changed.
    EXPECT_GT(rects, 32);
    int wrong = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        const bool opaque = mask[i / 8] & (1 << (7 - i % 8));
        // Packed like the six hex digits of a fill: red 0x12, green 0x34 and blue 0x56 give
        // 0x123456.
        const int colour = pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2];
        // An opaque pixel must be painted in its own colour and a transparent one left at -1, so a
        // run that reaches too far is caught as well.
        wrong += painted[i] != (opaque ? colour : -1);
    }
    EXPECT_EQ(wrong, 0);
}

// The software centres' description: valid, naming every game's desktop
// entry, which the install holds.
TEST_F(Installed, TheMetainfoIsValidAndLaunchesEachGamesDesktopEntry) {
    TempDir scratch;
    // "--no-net" keeps the result from depending on a network connection.
    auto check =
        RunProgram(QUILLANE_APPSTREAMCLI,
                   {"validate", "--no-net", "--pedantic", Path(dist::metainfo)}, scratch.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // Not even a remark.
    EXPECT_FALSE(std::regex_search(check.out + check.err, std::regex("(^|\n)[EWIP]: ")))
        << check.out << check.err;
    const std::string metainfo = ReadFile(Path(dist::metainfo));
    for (const auto &family : families) {
        const std::string entry = LinkName(family) + ".desktop";
        EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + entry + "</launchable>"),
                  std::string::npos)
            << entry;
        EXPECT_TRUE(fs::exists(Path("share/applications/" + entry))) << entry;
    }
    // The closing quote is part of the search, so that version 1.2 is not satisfied by an entry
    // for 1.20.
    EXPECT_NE(metainfo.find(std::string("<release version=\"") + QUILLANE_VERSION + "\""),
              std::string::npos);
}

// The manual page as text, without the overstriking of bold and underline.
std::string RenderedManual(const std::string &page) {
    // In this output a bold N is N, backspace, N, and an underlined f is an underscore, backspace,
    // f. Dropping the character before each backspace leaves the plain letter in both cases.
    std::string text = Output(QUILLANE_MANDOC, {"-T", "ascii", page});
    std::string plain;
    for (char c : text) {
        if (c == '\b' && !plain.empty()) {
            plain.pop_back();
        } else if (c != '\b') {
            plain += c;
        }
    }
    return plain;
}

// The environment variables the README lists in its "Environment" section.
std::vector<std::string> ReadmeEnvironment() {
    const std::string readme = ReadFile(std::string(QUILLANE_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("## Environment");
    // The section runs to the next heading of the second level; a "###" heading does not end it.
    // If it is the last one, find() gives npos and substr() stops at the end of the text.
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    std::vector<std::string> names;
    // A name in backquotes, with or without a value: both `NAME` and `NAME=value` give NAME.
    const std::regex name("`([A-Z][A-Z0-9_]+)(=[^`]*)?`");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), name);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

TEST_F(Installed, TheManualPagePassesTheLint) {
    for (const std::string &page :
         {std::string(QUILLANE_SOURCE_DIR) + "/dist/quillane-setup.6", Path(dist::manual)}) {
        TempDir scratch;
        auto lint =
            RunProgram(QUILLANE_MANDOC, {"-T", "lint", "-W", "style", page}, scratch.path());
        EXPECT_EQ(lint.status, 0) << page;
        EXPECT_EQ(lint.out + lint.err, "") << page;
    }
}

TEST_F(Installed, TheManualPageTellsOptionsEnvironmentFilesStatusesAndGameNames) {
    const std::string text = RenderedManual(Path(dist::manual));
    // The program's own manual in the header.
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_NE(header.find("QUILLANE-SETUP(6)"), std::string::npos) << header;
    EXPECT_NE(header.find("Quillane Setup Manual"), std::string::npos) << header;
    EXPECT_EQ(text.find("BSD"), std::string::npos);
    // Where the settings live, for a start from the menu too.
    std::string flat; // the words, one blank between them
    // The renderer breaks and indents lines where it likes, so the long sentence below can only be
    // found once every run of white space is a single blank.
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            flat += c;
        } else if (!flat.empty() && flat.back() != ' ') {
            flat += ' ';
        }
    }
    EXPECT_NE(flat.find("The settings live in the game's two configuration files in the working "
                        "directory, which for a start from the desktop's menu is the home "
                        "directory"),
              std::string::npos)
        << text;
    std::vector<std::string> wanted = {"NAME",
                                       "SYNOPSIS",
                                       "OPTIONS",
                                       "ENVIRONMENT",
                                       "FILES",
                                       "EXIT STATUS",
                                       "-game",
                                       "-config",
                                       "-extraconfig",
                                       "-nogui",
                                       "-port",
                                       "@response-file",
                                       "default.cfg",
                                       "quillane-vorl.cfg",
                                       "sarvane.cfg",
                                       "quillane-sarvane.cfg",
                                       "tamsk.cfg",
                                       "quillane-tamsk.cfg",
                                       "orvene.cfg",
                                       "quillane-orvene.cfg",
                                       "quillane.rsp",
                                       "VORLWADDIR",
                                       "VORLWADPATH",
                                       "USERNAME",
                                       "home directory",
                                       "share/quillane-setup/help",
                                       "--help",
                                       "--version",
                                       "XDG_RUNTIME_DIR",
                                       "/usr/games"};
    for (const auto &family : families) {
        wanted.push_back(LinkName(family));
    }
    const std::vector<std::string> environment = ReadmeEnvironment();
    EXPECT_GE(environment.size(), 8u); // the README's list was found
    // This ties the two documents together: a variable added to the README's list has to be
    // described in the manual page too.
    wanted.insert(wanted.end(), environment.begin(), environment.end());
    // Searched in the text with its line breaks, so an entry of two words, such as "home
    // directory", must stand on one line somewhere.
    for (const std::string &word : wanted) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

} // namespace
