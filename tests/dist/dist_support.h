// What the install and package tests share: the families' installed names,
// the files an install must hold, and installing the build into a scratch
// prefix.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace dist {

using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::TempDir;

struct Family {
    const char *match; // in the link's name
    const char *title;
    const char *menu_launch; // the main menu's launch button
};
inline const Family families[] = {
    {"vorl", "Vorl", "Save parameters and launch VORL"},
    {"sarvane", "Sarvane", "Save parameters and launch Sarvane"},
    {"tamsk", "Tamsk", "Save parameters and launch Tamsk"},
    {"orvene", "Orvene", "Save parameters and launch ORVENE!"},
};
// Names the case in test names and failures.
inline void PrintTo(const Family &family, std::ostream *out) {
    *out << family.title;
}
inline std::string LinkName(const Family &family) {
    return std::string("quillane-") + family.match + "-setup";
}

inline const int icon_sizes[] = {16, 32, 48, 64, 128, 256};
inline std::string IconPath(int size) {
    const std::string side = std::to_string(size);
    return "share/icons/hicolor/" + side + "x" + side + "/apps/quillane-setup.png";
}
inline const char svg_icon[] = "share/icons/hicolor/scalable/apps/quillane-setup.svg";
inline const char metainfo[] = "share/metainfo/io.invalid.quillane.setup.metainfo.xml";
inline const char manual[] = "share/man/man6/quillane-setup.6.gz";

// Where the help pages are installed, below the prefix.
inline const char help_dir[] = "share/quillane-setup/help";

// The help pages of the source tree, by file name.
inline std::vector<std::string> HelpPages() {
    std::vector<std::string> pages;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::string(QUILLANE_SOURCE_DIR) + "/app/help")) {
        if (entry.path().extension() == ".html") {
            pages.push_back(entry.path().filename().string());
        }
    }
    return pages;
}

// Every regular file an install holds below its prefix but the help pages
// (the links are checked on their own); `programs` is the directory of the
// program below the prefix: "bin", or "games" below /usr.
inline std::vector<std::string> InstalledFiles(const std::string &programs) {
    std::vector<std::string> files = {programs + "/quillane-setup",
                                      manual,
                                      "share/doc/quillane-setup/copyright",
                                      "share/doc/quillane-setup/changelog.gz",
                                      "share/lintian/overrides/quillane-setup",
                                      metainfo,
                                      svg_icon};
    for (const Family &family : families) {
        files.push_back("share/applications/" + LinkName(family) + ".desktop");
    }
    for (int size : icon_sizes) {
        files.push_back(IconPath(size));
    }
    return files;
}

// The symbolic links an install holds below its prefix, with their
// targets: a program and a manual page name for each game.
inline std::vector<std::pair<std::string, std::string>>
InstalledLinks(const std::string &programs) {
    std::vector<std::pair<std::string, std::string>> links;
    for (const Family &family : families) {
        links.push_back({programs + "/" + LinkName(family), "quillane-setup"});
        links.push_back({"share/man/man6/" + LinkName(family) + ".6.gz", "quillane-setup.6.gz"});
    }
    return links;
}

// Installs the build tree into `prefix` as a user would. The install
// component is named so that the install manifest of a user's own install
// of this build tree (install_manifest.txt, which uninstalling reads) is
// left alone.
inline ProgramResult Install(const std::string &prefix) {
    TempDir scratch;
    return RunProgram(
        QUILLANE_CMAKE,
        {"--install", QUILLANE_BUILD_DIR, "--prefix", prefix, "--component", "Unspecified"},
        scratch.path());
}

inline std::string Output(const std::string &program, const std::vector<std::string> &args) {
    TempDir scratch;
    ProgramResult result = RunProgram(program, args, scratch.path());
    EXPECT_EQ(result.status, 0) << program << " " << (args.empty() ? "" : args.front()) << "\n"
                                << result.out << result.err;
    return result.out;
}

} // namespace dist
