// The help pages: found beside the running program, and one for every page
// a window names.
#include "common/su_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "support/test_support.h"

using test_support::TempDir;
using test_support::WriteFile;

namespace {

namespace fs = std::filesystem;

void MakePages(const fs::path &dir) {
    fs::create_directories(dir);
    WriteFile(dir / "setup.html", "<p>menu</p>");
}

TEST(HelpLookup, TriesTheInstalledLayoutThenTheBuildTreesCopy) {
    struct Case {
        const char *name;
        bool installed, build_copy;
        const char *expected; // relative to the temporary directory; null: the install directory
    };
    const Case cases[] = {
        {"installed only", true, false, "share/quillane-setup/help"},
        {"build copy only", false, true, "bin/share/quillane-setup/help"},
        {"both: the installed layout wins", true, true, "share/quillane-setup/help"},
        {"neither", false, false, nullptr},
    };
    for (const Case &c : cases) {
        TempDir root;
        const fs::path base = root.path();
        fs::create_directories(base / "bin");
        if (c.installed) {
            MakePages(base / "share/quillane-setup/help");
        }
        if (c.build_copy) {
            MakePages(base / "bin/share/quillane-setup/help");
        }
        const std::string found = SU_FindHelpDirectory((base / "bin").string());
        if (c.expected != nullptr) {
            EXPECT_EQ(found, fs::weakly_canonical(base / c.expected).string()) << c.name;
        } else {
            EXPECT_EQ(found.find(base.string()), std::string::npos) << c.name << ": " << found;
        }
    }
}

TEST(HelpLookup, FileAddressesEscapeWhatCannotStandInThem) {
    EXPECT_EQ(SU_FileAddress("/usr/share/quillane-setup/help"),
              "file:///usr/share/quillane-setup/help");
    EXPECT_EQ(SU_FileAddress("/home/a b/100%#x"), "file:///home/a%20b/100%25%23x");
    EXPECT_EQ(SU_FileAddress("/tmp/\xc3\xa9"), "file:///tmp/%C3%A9");
}

TEST(HelpLookup, WindowsPathsNameTheirDriveAfterASlashWithSlashesBetweenParts) {
    struct Case {
        const char *path, *address;
    };
    const Case cases[] = {
        {"C:\\Games\\Quillane\\help", "file:///C:/Games/Quillane/help"},
        {"d:/Spiele/x y/help", "file:///d:/Spiele/x%20y/help"},
        {"C:\\Users\\J\xc3\xa9r\xc3\xb4me\\help", "file:///C:/Users/J%C3%A9r%C3%B4me/help"},
        {"C:\\100%#\\help", "file:///C:/100%25%23/help"},
        // A POSIX path keeps its backslashes, as bytes of a name.
        {"/tmp/a\\b:c", "file:///tmp/a%5Cb%3Ac"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SU_FileAddress(c.path), c.address) << c.path;
    }
}

TEST(HelpLookup, AnAddressIsMadeOnceAndNamesItsPage) {
    const char *address = SU_HelpAddress("setup-display");
    EXPECT_EQ(address, SU_HelpAddress("setup-display"));
    EXPECT_NE(std::string(address).find("setup-display.html"), std::string::npos) << address;
}

// Every page path a window of the program names, as it is written in the
// sources, has its page among the pages installed with the program, and in
// the build tree's copy.
TEST(HelpPages, EveryPathAWindowNamesHasItsPage) {
    const fs::path source = fs::path(QUILLANE_TEST_DATA).parent_path().parent_path();
    const std::regex call(R"re(SU_HelpAddress\("([^"]+)"\))re");
    std::set<std::string> named;
    for (const char *folder : {"app", "setup", "multiplayer", "config", "common", "net"}) {
        if (!fs::is_directory(source / folder)) {
            continue;
        }
        for (const auto &entry : fs::recursive_directory_iterator(source / folder)) {
            if (entry.path().extension() != ".cpp") {
                continue;
            }
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                named.insert((*it)[1]);
            }
        }
    }
    // A window may choose its page at run time (the start window names one
    // of two), which the scan above cannot see: every page is listed as well.
    for (const char *page : {"setup", "setup-display", "setup-sound", "setup-keyboard",
                             "setup-mouse", "setup-gamepad", "setup-compat", "setup-multi-start",
                             "setup-level-warp", "setup-multi-join", "setup-multi-config"}) {
        named.insert(page);
    }
    const fs::path build_copy =
        fs::path(QUILLANE_BINARY).parent_path() / "share/quillane-setup/help";
    for (const std::string &page : named) {
        EXPECT_TRUE(fs::is_regular_file(source / "app/help" / (page + ".html"))) << page;
        EXPECT_TRUE(fs::is_regular_file(build_copy / (page + ".html"))) << page;
    }
}

} // namespace
