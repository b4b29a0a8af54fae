// The Debian package, made with cpack from this build and unpacked into a
// scratch root: its files, its dependencies and its copyright file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "dist/dist_support.h"

namespace fs = std::filesystem;
using dist::families;
using dist::LinkName;
using dist::Output;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;

namespace {

// Each test makes and unpacks a package of its own: cpack writes it into work_, SetUp() notes its
// path in package_ and unpacks it into root_. Field() then reads the package's control data, while
// Path() leads to the unpacked files below usr/.
class Package : public ::testing::Test {
  protected:
    void SetUp() override {
        TempDir scratch;
        auto made =
            RunProgram(QUILLANE_CPACK,
                       {"-G", "DEB", "--config",
                        std::string(QUILLANE_BUILD_DIR) + "/CPackConfig.cmake", "-B", work_.path()},
                       scratch.path());
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        // The package's file name is not assumed, only its extension.
        for (const auto &entry : fs::directory_iterator(work_.path())) {
            if (entry.path().extension() == ".deb") {
                package_ = entry.path().string();
            }
        }
        // Fatal, because every later step, here and in the tests, works on package_.
        ASSERT_FALSE(package_.empty()) << made.out;
        // "-x" only extracts the files: it installs nothing on this system, runs no maintainer
        // scripts and needs no root.
        Output(QUILLANE_DPKG_DEB, {"-x", package_, root_.path()});
    }
    // dpkg-deb prints the bare value and a line end when asked for a single field, which is why
    // the expected values end in a newline.
    std::string Field(const std::string &name) const {
        return Output(QUILLANE_DPKG_DEB, {"-f", package_, name});
    }
    std::string Path(const std::string &relative) const { return root_ / ("usr/" + relative); }

    TempDir work_, root_;
    std::string package_;
};

TEST_F(Package, HoldsTheInstalledLayoutBelowUsrWithTheProgramsInGames) {
    std::set<std::string> expected;
    // Debian's rule for games: the programs in /usr/games.
    for (const std::string &file : dist::InstalledFiles("games")) {
        expected.insert("usr/" + file);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(file)))) << file;
    }
    for (const auto &[link, target] : dist::InstalledLinks("games")) {
        expected.insert("usr/" + link);
        // Fatal, because read_symlink() would throw for anything but a link.
        ASSERT_TRUE(fs::is_symlink(Path(link))) << link;
        EXPECT_EQ(fs::read_symlink(Path(link)), target);
    }
    const std::vector<std::string> pages = dist::HelpPages();
    std::set<std::string> found;
    // The walk starts at the root and not at usr/, so a file packed anywhere else, such as below
    // etc/, turns up as unexpected.
    for (const auto &entry : fs::recursive_directory_iterator(root_.path())) {
        const bool page =
            std::find(pages.begin(), pages.end(), entry.path().filename().string()) != pages.end();
        if ((!entry.is_directory() || entry.is_symlink()) && !page) {
            found.insert(entry.path().lexically_relative(root_.path()).string());
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Field("Package"), "quillane-setup\n");
    EXPECT_EQ(Field("Section"), "games\n");
    EXPECT_EQ(Field("Recommends"), "xdg-utils\n");
}

// Lintian's default profile finds nothing to report as an error or warning.
// A build that names no maintainer has the placeholder, whose address
// lintian rightly takes for one that bounces: only that is let pass (the
// README's test command builds its package with a maintainer named, and
// checks it without this).
TEST_F(Package, PassesLintian) {
    TempDir scratch;
    std::vector<std::string> args = {package_};
    const std::string maintainer = QUILLANE_PACKAGE_MAINTAINER;
    // The suffix is nine characters long. The size is tested first because size() - 9 is unsigned
    // and would wrap round for a shorter string.
    if (maintainer.size() > 9 && maintainer.compare(maintainer.size() - 9, 9, "@invalid>") == 0) {
        args = {"--suppress-tags", "bogus-mail-host,bogus-mail-host-in-debian-changelog", package_};
    }
    auto lint = RunProgram(QUILLANE_LINTIAN, args, scratch.path());
    std::istringstream lines(lint.out + lint.err);
    std::string line, reported;
    while (std::getline(lines, line)) {
        // rfind() with position 0 asks whether the line starts with the tag. Lines of other
        // severities are not collected, but the whole output is shown when a check fails.
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) {
            reported += line + "\n";
        }
    }
    EXPECT_EQ(reported, "") << lint.out << lint.err;
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

// Built with Debian's hardening flags: full RELRO with BIND_NOW, the stack
// protector and fortified library calls; stripped of the compiler's notes.
TEST_F(Package, TheProgramIsHardened) {
    if (!QUILLANE_HARDENED) {
        GTEST_SKIP() << "this build takes no hardening flags (a sanitizer or unoptimised build)";
    }
    const std::string program = Path("games/quillane-setup");
    const std::string dynamic = Output(QUILLANE_READELF, {"-d", "-W", program});
    // The linker may record immediate binding in either of two dynamic entries, FLAGS or FLAGS_1,
    // so one of them is enough.
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\)\s+BIND_NOW)")) ||
                std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\)\s+Flags:.*\bNOW\b)")))
        << dynamic;
    const std::string segments = Output(QUILLANE_READELF, {"-l", "-W", program});
    // This segment alone would be partial RELRO; it takes the immediate binding checked above to
    // make it full.
    EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos);
    // The dynamic symbols survive stripping, since the loader needs them, so the functions called
    // in libc can still be seen here.
    const std::string symbols = Output(QUILLANE_READELF, {"--dyn-syms", "-W", program});
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
    // The pattern wants the name to end in "_chk", as __printf_chk does. __stack_chk_fail goes on
    // after it and so does not pass for a fortified call.
    EXPECT_TRUE(std::regex_search(symbols, std::regex(R"(__\w+_chk\b)"))) << "no fortified call";
    const std::string sections = Output(QUILLANE_READELF, {"-S", "-W", program});
    EXPECT_EQ(sections.find(".comment"), std::string::npos);
    EXPECT_EQ(sections.find(".debug_"), std::string::npos);
}

TEST_F(Package, TheChangelogIsInDebiansFormatForThisVersion) {
    // "-c" writes the text to standard output and leaves the packed file as it is.
    const std::string text =
        Output("/bin/gzip", {"-dc", Path("share/doc/quillane-setup/changelog.gz")});
    TempDir scratch;
    test_support::WriteFile(scratch / "changelog", text);
    // The parser reads the newest entry by default. The whole value is compared, so a Debian
    // revision added to the version would fail.
    EXPECT_EQ(Output(QUILLANE_DPKG_PARSECHANGELOG, {"-l", scratch / "changelog", "-S", "Version"}),
              std::string(QUILLANE_VERSION) + "\n");
    EXPECT_EQ(Output(QUILLANE_DPKG_PARSECHANGELOG, {"-l", scratch / "changelog", "-S", "Source"}),
              "quillane-setup\n");
}

TEST_F(Package, HoldsEveryHelpPage) {
    const std::vector<std::string> pages = dist::HelpPages();
    // Guards against an empty list, with which the loop would check nothing.
    ASSERT_FALSE(pages.empty());
    for (const std::string &page : pages) {
        EXPECT_TRUE(fs::is_regular_file(Path(std::string(dist::help_dir) + "/" + page))) << page;
    }
}

// For each shared library the packaged program needs, the packages of this
// system that hold a file of that name, as its package database says.
std::vector<std::set<std::string>> NeededPackages(const std::string &program) {
    std::vector<std::set<std::string>> libraries;
    std::istringstream dump(Output(QUILLANE_OBJDUMP, {"-p", program}));
    std::string line;
    const std::regex needed(R"(^\s*NEEDED\s+(\S+))");
    // Takes each package name and leaves out its architecture: "libfoo1:amd64, libfoo1-bar" gives
    // libfoo1 and libfoo1-bar.
    const std::regex owner(R"((?:^|, )([a-z0-9][a-z0-9+.-]+)(?::[a-z0-9]+)?)");
    std::smatch match;
    while (std::getline(dump, line)) {
        if (!std::regex_search(line, match, needed)) {
            continue;
        }
        // Lines of "libfoo1:amd64, libfoo1-bar: /usr/lib/.../libfoo.so.1".
        std::istringstream owners(Output(QUILLANE_DPKG, {"-S", "*/" + match[1].str()}));
        std::set<std::string> packages;
        std::string entry;
        while (std::getline(owners, entry)) {
            // Cut at a colon followed by a blank. The colon before an architecture has no blank
            // after it, so it does not end the list of names early.
            const std::string names = entry.substr(0, entry.find(": "));
            for (auto it = std::sregex_iterator(names.begin(), names.end(), owner);
                 it != std::sregex_iterator(); ++it) {
                packages.insert((*it)[1]);
            }
        }
        // Not fatal: the empty set is still added, and the caller passes over it because the
        // failure is already reported here.
        EXPECT_FALSE(packages.empty()) << match[1];
        libraries.push_back(packages);
    }
    return libraries;
}

TEST_F(Package, DependsOnThePackagesOfEveryLibraryTheProgramNeeds) {
    const std::string depends = Field("Depends");
    std::set<std::string> named;
    // Takes the name at the start and after each comma, without its version: "libc6 (>= 2.34),
    // libx11-6" gives libc6 and libx11-6. An alternative after "|" is not taken.
    const std::regex package(R"((?:^|,)\s*([a-z0-9][a-z0-9+.-]+))");
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), package);
         it != std::sregex_iterator(); ++it) {
        named.insert((*it)[1]);
    }
    EXPECT_TRUE(named.count("libsdl1.2debian")) << depends;
    EXPECT_TRUE(named.count("libx11-6")) << depends;
    const auto needed = NeededPackages(Path("games/quillane-setup"));
    // Fails when the NEEDED lines were not recognised, which would leave the loop below with
    // little or nothing to check.
    EXPECT_GE(needed.size(), 3u);
    for (const auto &candidates : needed) {
        if (candidates.empty()) {
            continue;
        }
        // Several packages may hold a file of the same name, so it is enough that the package
        // depends on one of them.
        bool found = false;
        for (const std::string &name : candidates) {
            found = found || named.count(name) > 0;
        }
        EXPECT_TRUE(found) << *candidates.begin() << " is missing from: " << depends;
    }
}

TEST_F(Package, TheCopyrightFileNamesTheProgramsLicenceAndHoldsTheFontsLicenceText) {
    const std::string copyright = ReadFile(Path("share/doc/quillane-setup/copyright"));
    // Searching backwards from position 0 matches only at the very start, so the file has to open
    // with this line.
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u);
    // Every paragraph's licence is given further down.
    for (const char *licence : {"GPL-2+", "GPL-2", "OFL-1.1"}) {
        EXPECT_NE(copyright.find(std::string("License: ") + licence + "\n"), std::string::npos)
            << licence;
    }
    EXPECT_NE(copyright.find("either version 2 of the License, or (at your option)"),
              std::string::npos);
    EXPECT_NE(copyright.find("Dimitar Toshkov Zhekov"), std::string::npos);
    EXPECT_NE(copyright.find("H. Peter Anvin"), std::string::npos);

    // The GPL as Debian keeps it, not its whole text.
    EXPECT_NE(copyright.find("\"/usr/share/common-licenses/GPL-2\""), std::string::npos);
    EXPECT_EQ(copyright.find("TERMS AND CONDITIONS FOR COPYING"), std::string::npos);

    // The fonts' licence in full, each line one blank in, blank lines as " .".
    std::istringstream in(
        ReadFile(std::string(QUILLANE_SOURCE_DIR) + "/tools/fonts/OFL-1.1-Terminus.txt"));
    std::string line;
    int lines = 0, missing = 0;
    while (std::getline(in, line)) {
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        // The line ends on both sides make this a match of a whole line: "Foo" is searched for as
        // " Foo" between two newlines, and a line of blanks or tabs as " .".
        if (copyright.find("\n" + (blank ? std::string(" .") : " " + line) + "\n") ==
            std::string::npos) {
            ++missing;
            ADD_FAILURE() << line;
        }
        ++lines;
    }
    // Shows that the licence text was really read; an empty file would leave missing at 0.
    EXPECT_GT(lines, 50);
    EXPECT_EQ(missing, 0);
}

} // namespace
