// The data file search, on real directories in a temporary tree.
#include "app/d_iwad.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// D_FindDataFile hands out memory that is released with free, so the default deleter of unique_ptr
// would not match.
struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

// Turns a null result into a text, because a std::string must not be made from a null pointer and
// a failed comparison then prints something readable.
std::string Found(const char *name) {
    std::unique_ptr<char, FreeDeleter> found(D_FindDataFile(name));
    return found ? found.get() : "<not found>";
}

// The list ends with a null pointer. Only the array is freed; the rows it points to are those of
// data_file_table. The result holds the names as the table spells them, not as the disk does.
std::vector<std::string> Installed(int mask) {
    std::vector<std::string> names;
    const DataFileInfo **list = D_FindInstalledDataFiles(mask);
    for (const DataFileInfo **row = list; *row != nullptr; ++row) {
        names.push_back((*row)->name);
    }
    free(list);
    return names;
}

// The fixed tail of the search path, in the order in which it is expected. The tests that compare
// the whole path append it to the entries that come from the environment.
const std::vector<std::string> classic_directories = {
    "/vorl2",  "/morvessa", "/oxa",      "/vorl_se", "/vorl",    "/vorls",
    "/vorlsw", "/sarvane",  "/sarvn_se", "/tamsk",   "/tamskdk", "/orvene",
};

// A temporary tree that is also the current directory, and an environment
// that names only directories inside it. Everything is put back afterwards.
class DataFileSearch : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "d_iwad-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // root_ is taken from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        old_cwd_ = fs::current_path();
        fs::create_directory(root_ + "/cwd");
        fs::current_path(root_ + "/cwd");
        // An optional keeps "not set" apart from "set to nothing", so that TearDown can restore
        // either state. VORLWADDIR and VORLWADPATH stay unset until a test sets them.
        for (const char *name :
             {"VORLWADDIR", "VORLWADPATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"}) {
            const char *value = getenv(name);
            saved_env_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        Set("HOME", Dir("home"));
        Set("XDG_DATA_HOME", Dir("xdg-home"));
        Set("XDG_DATA_DIRS", Dir("xdg-sys1") + ":" + Dir("xdg-sys2"));
        // The path is built once and then kept, so it is dropped here to make the next search read
        // this environment.
        D_ResetSearchPathForTests();
    }
    // The current directory is restored before the tree is removed, as it lies inside that tree.
    // The error code overload keeps a failed removal from throwing.
    void TearDown() override {
        D_ResetSearchPathForTests();
        fs::current_path(old_cwd_);
        for (const auto &[name, value] : saved_env_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A directory of the tree, created on first use.
    std::string Dir(const std::string &name) {
        const std::string path = root_ + "/" + name;
        fs::create_directories(path);
        return path;
    }
    // Returns the full path in the spelling it was stored with, which is what a successful search
    // is expected to return.
    std::string Put(const std::string &dir, const std::string &name) {
        const std::string path = Dir(dir) + "/" + name;
        std::ofstream(path) << "IWAD";
        return path;
    }
    static void Set(const char *name, const std::string &value) { setenv(name, value.c_str(), 1); }

    std::string root_;
    fs::path old_cwd_;
    std::map<std::string, std::optional<std::string>> saved_env_;
};

// The order is the current directory, VORLWADDIR, the VORLWADPATH entries, the user's data
// directory, the system ones and the classic ones. The double semicolon shows that an empty
// VORLWADPATH entry is kept as an empty string, unlike the empty XDG entries in the next test.
TEST_F(DataFileSearch, SearchPathOrder) {
    Set("VORLWADDIR", Dir("waddir"));
    Set("VORLWADPATH", Dir("p1") + ";;" + Dir("p2"));
    D_BuildSearchPath();
    std::vector<std::string> expected = {
        ".",
        Dir("waddir"),
        Dir("p1"),
        "",
        Dir("p2"),
        Dir("xdg-home") + "/games/quillane",
        Dir("xdg-sys1") + "/games/quillane",
        Dir("xdg-sys2") + "/games/quillane",
    };
    expected.insert(expected.end(), classic_directories.begin(), classic_directories.end());
    EXPECT_EQ(D_SearchPath(), expected);
}

// An empty variable must act like an unset one. In the last case the relative home falls back to
// the default below HOME, and of the list "::relative:/opt/data:" only /opt/data is left.
TEST_F(DataFileSearch, DataDirectoriesDefaultAsTheXdgRulesSay) {
    struct Case {
        const char *data_home, *data_dirs;
        std::vector<std::string> expected; // relative to the tree, or absolute
    } cases[] = {
        {nullptr,
         nullptr,
         {"home/.local/share/games/quillane", "/usr/local/share/games/quillane",
          "/usr/share/games/quillane"}},
        {"",
         "",
         {"home/.local/share/games/quillane", "/usr/local/share/games/quillane",
          "/usr/share/games/quillane"}},
        // Relative and empty entries do not count.
        {"relative/data",
         "::relative:/opt/data:",
         {"home/.local/share/games/quillane", "/opt/data/games/quillane"}},
    };
    for (const Case &c : cases) {
        // Without this the second case would still see the path built for the first.
        D_ResetSearchPathForTests();
        if (c.data_home) {
            Set("XDG_DATA_HOME", c.data_home);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        if (c.data_dirs) {
            Set("XDG_DATA_DIRS", c.data_dirs);
        } else {
            unsetenv("XDG_DATA_DIRS");
        }
        D_BuildSearchPath();
        std::vector<std::string> expected = {"."};
        for (const std::string &dir : c.expected) {
            // Expectations with a leading slash are taken as they are; the others get the root of
            // the tree, where HOME points.
            expected.push_back(dir[0] == '/' ? dir : root_ + "/" + dir);
        }
        expected.insert(expected.end(), classic_directories.begin(), classic_directories.end());
        EXPECT_EQ(D_SearchPath(), expected) << (c.data_home ? c.data_home : "unset");
    }
}

// The first search builds the path, so neither the later change of VORLWADPATH nor the explicit
// D_BuildSearchPath call has an effect. With VORLWADDIR unset, entry 1 is the first one of
// VORLWADPATH.
TEST_F(DataFileSearch, TheSearchPathIsBuiltOnce) {
    Set("VORLWADPATH", Dir("first"));
    EXPECT_EQ(Found("vorl.wad"), "<not found>");
    Put("second", "vorl.wad");
    Set("VORLWADPATH", Dir("second"));
    D_BuildSearchPath();
    EXPECT_EQ(Found("vorl.wad"), "<not found>");
    EXPECT_EQ(D_SearchPath()[1], Dir("first"));
}

// Where copies of the file lie, and which one is found.
struct PrecedenceCase {
    std::vector<std::string> holders;
    std::string winner;
};

class DataFilePrecedence : public DataFileSearch,
                           public testing::WithParamInterface<PrecedenceCase> {};

// Each holder gets a copy of the file, and the path returned tells which copy was taken.
TEST_P(DataFilePrecedence, TheEarliestLocationWins) {
    Set("VORLWADDIR", Dir("waddir"));
    Set("VORLWADPATH", Dir("p1") + ";" + Dir("p2"));
    for (const std::string &holder : GetParam().holders) {
        Put(holder, "tamsk.wad");
    }
    // A winner is named by its top directory. For one that starts with "xdg" the games/quillane
    // part is added here, while the holders spell it out.
    const std::string &winner = GetParam().winner;
    // The current directory is tried first, by the bare name.
    const std::string expected = winner == "cwd" ? "tamsk.wad"
                                 : winner.rfind("xdg", 0) == 0
                                     ? Dir(winner) + "/games/quillane/tamsk.wad"
                                     : Dir(winner) + "/tamsk.wad";
    EXPECT_EQ(Found("tamsk.wad"), expected);
}

// Read together, the rows rank the current directory before VORLWADDIR, that before the
// VORLWADPATH entries in their own order, and those before the XDG directories, with the user's
// before a system one. The rows with a single holder show that late entries are reached at all.
INSTANTIATE_TEST_SUITE_P(
    Locations, DataFilePrecedence,
    testing::Values(PrecedenceCase{{"p2"}, "p2"}, PrecedenceCase{{"p1", "p2"}, "p1"},
                    PrecedenceCase{{"waddir", "p1", "p2"}, "waddir"},
                    PrecedenceCase{{"cwd", "waddir", "p2"}, "cwd"},
                    PrecedenceCase{{"xdg-home/games/quillane", "xdg-sys1/games/quillane"},
                                   "xdg-home"},
                    PrecedenceCase{{"xdg-sys2/games/quillane", "p2"}, "p2"},
                    PrecedenceCase{{"xdg-sys2/games/quillane"}, "xdg-sys2"}));

// The result carries the spelling on disk, not the one asked for. The second request matches the
// stored name in neither its lower-case nor its upper-case letters.
TEST_F(DataFileSearch, FindsAnotherCaseSpelling) {
    Set("VORLWADPATH", Dir("upper"));
    const std::string stored = Put("upper", "VORL2.WAD");
    EXPECT_EQ(Found("vorl2.wad"), stored);
    EXPECT_EQ(Found("Vorl2.Wad"), stored);
}

// The directory is on no search path, so only the absolute name can lead to the file. The case
// variants apply here too, as the stored name has a capital letter.
TEST_F(DataFileSearch, AnAbsoluteNameIsTriedAsItIs) {
    const std::string stored = Put("anywhere", "Orvene1.wad");
    EXPECT_EQ(Found((Dir("anywhere") + "/orvene1.wad").c_str()), stored);
}

TEST_F(DataFileSearch, AVorlwadpathEntryMayNameTheFileItself) {
    struct Case {
        const char *on_disk, *in_entry;
    } cases[] = {
        {"vorl2.wad", "vorl2.wad"},
        {"VORL2.WAD", "VORL2.WAD"},
        // The entry's spelling differs from the file's: the case variants
        // of the entry find it.
        {"vorl2.wad", "Vorl2.WAD"},
    };
    for (const Case &c : cases) {
        D_ResetSearchPathForTests();
        const std::string stored = Put(std::string("direct-") + c.on_disk, c.on_disk);
        // The plain directory before it has no such file, so the search must go on to the entry
        // that names the file.
        Set("VORLWADPATH",
            Dir("p1") + ";" + Dir(std::string("direct-") + c.on_disk) + "/" + c.in_entry);
        EXPECT_EQ(Found("vorl2.wad"), stored) << c.in_entry;
        // Leaves each round with only the file it stored itself; the first and third rows share a
        // directory.
        fs::remove(stored);
    }
    // An entry naming another data file does not make this one found.
    D_ResetSearchPathForTests();
    Put("other", "oxa.wad");
    Set("VORLWADPATH", Dir("other") + "/oxa.wad");
    EXPECT_EQ(Found("vorl2.wad"), "<not found>");
}

std::string Numbered(int i) {
    std::string name = "d";
    name += std::to_string(i);
    return name;
}

// The 130 directories d0 to d129 are two more than the whole path can hold, before any other
// source is counted.
TEST_F(DataFileSearch, TheSearchPathHoldsAtMost128Entries) {
    // "." and 127 directories fill the search path; whatever comes later is
    // dropped.
    std::string list;
    for (int i = 0; i < 130; ++i) {
        if (i > 0) {
            list += ';';
        }
        list += Dir(Numbered(i));
    }
    Set("VORLWADPATH", list);
    // Entry 0 is ".", so d0 to d126 take entries 1 to 127. That makes d126 the last one kept and
    // d127 the first one dropped. The XDG directory comes after VORLWADPATH and is dropped as
    // well, so oxa.wad is not found there.
    Put("d126", "zelt.wad");
    Put("d127", "bimm.wad");
    Put("xdg-home/games/quillane", "oxa.wad");
    D_BuildSearchPath();

    const std::vector<std::string> &path = D_SearchPath();
    ASSERT_EQ(path.size(), 128u);
    EXPECT_EQ(path[0], ".");
    for (int i = 0; i < 127; ++i) {
        EXPECT_EQ(path[i + 1], Dir(Numbered(i)));
    }
    EXPECT_EQ(Found("zelt.wad"), Dir("d126") + "/zelt.wad");
    EXPECT_EQ(Found("bimm.wad"), "<not found>");
    EXPECT_EQ(Found("oxa.wad"), "<not found>");
}

// The expected names are the table's, so NALVINE1.WAD is reported as nalvine1.wad. vorl.wad comes
// first because of its row in the table, not because of the directory that holds it.
TEST_F(DataFileSearch, InstalledFilesComeInTableOrderPerFamily) {
    Set("VORLWADPATH", Dir("games"));
    // Created in another order than the table's, and in several spellings.
    Put("games", "NALVINE1.WAD");
    Put("cwd", "vorl.wad");
    Put("games", "Sarvane.wad");
    Put("games", "sarvane1.wad");
    Put("games", "orvene1.wad");

    EXPECT_EQ(Installed(VORL_FAMILY_MASK), (std::vector<std::string>{"vorl.wad", "nalvine1.wad"}));
    EXPECT_EQ(Installed(SARVANE_FAMILY_MASK),
              (std::vector<std::string>{"sarvane.wad", "sarvane1.wad"}));
    EXPECT_EQ(Installed(TAMSK_FAMILY_MASK), std::vector<std::string>{});
    EXPECT_EQ(Installed(ORVENE_FAMILY_MASK), std::vector<std::string>{"orvene1.wad"});
    // A mask has one bit for each family, at the position of its enum value. A mask of 0 still
    // gives a list, one that ends at once.
    EXPECT_EQ(Installed(1 << vorl), (std::vector<std::string>{"vorl.wad", "nalvine1.wad"}));
    EXPECT_EQ(Installed(0), std::vector<std::string>{});
}

TEST_F(DataFileSearch, TheInstalledListIsEndedAndHasRoomForEveryRow) {
    for (int i = 0; i < DATA_FILE_COUNT; ++i) {
        Put("cwd", data_file_table[i].name);
    }
    // With this mask every row is expected, the fullest list there can be. The end marker then
    // sits at index DATA_FILE_COUNT, so the array needs one slot more than the table has rows.
    const DataFileInfo **list = D_FindInstalledDataFiles(0x1ff);
    for (int i = 0; i < DATA_FILE_COUNT; ++i) {
        // Compares addresses: the list points into the table and holds no copies.
        EXPECT_EQ(list[i], &data_file_table[i]) << i;
    }
    EXPECT_EQ(list[DATA_FILE_COUNT], nullptr);
    free(list);
}

// What the search for several files at once finds must be exactly what
// searching each file alone finds, whatever lies in the directories.
TEST_F(DataFileSearch, SearchingAllFamiliesAtOnceFindsWhatSingleSearchesFind) {
    Put("a", "VORL.WAD");
    // The link leads to nothing, so oxa.wad must not count as found.
    fs::create_directory_symlink(root_ + "/nowhere", Dir("a") + "/oxa.wad");
    // A directory with the name of a data file does count, as zelt.wad in the expected list shows.
    fs::create_directory(Dir("b") + "/zelt.wad");
    Put("b", "Bimm.wad");
    Put("b", "nalvdm.WAD");
    Put("c", "vOrL2.wad");
    // A link to an existing file counts under the name of the link, whatever its target is called.
    fs::create_symlink(Put("elsewhere", "real"), Dir("d") + "/morvessa.wad");
    Put("notadir-holder", "notadir");
    // The path also holds a directory that does not exist and a plain file in the place of a
    // directory. Neither may stop the search from reaching the entries after it.
    Set("VORLWADPATH", root_ + "/missing;" + Dir("notadir-holder") + "/notadir;" + Dir("a") + ";" +
                           Dir("b") + ";" + Dir("c") + ";" + Dir("d") + ";");

    // Goes through the table in order, so the names can be compared directly with the list that
    // the joint search returns.
    std::vector<std::string> one_by_one;
    for (const DataFileInfo &info : data_file_table) {
        if (Found(info.name) != "<not found>") {
            one_by_one.push_back(info.name);
        }
    }
    EXPECT_EQ(one_by_one,
              (std::vector<std::string>{"morvessa.wad", "vorl.wad", "bimm.wad", "zelt.wad"}));
    // The four names found all belong to the vorl family, so the narrower mask must give the same
    // list.
    EXPECT_EQ(Installed(0x1ff), one_by_one);
    EXPECT_EQ(Installed(VORL_FAMILY_MASK), one_by_one);
}

// A directory that may be entered but not listed still has its files
// found. Root may list anything, so as root the search runs in a child
// that gives that up.
TEST_F(DataFileSearch, ADirectoryThatCannotBeListedIsProbed) {
    // mkdtemp creates the root for its owner alone. The child may run as another user and has to
    // pass through it to reach the directories below.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    Put("hidden", "vorl.wad");
    Put("hidden", "oxa.wad");
    // Others get the right to enter but not to read, so a listing fails while opening a known name
    // works. The current directory is treated the same way, since the search starts there.
    fs::permissions(Dir("hidden"),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(Dir("cwd"),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    Set("VORLWADPATH", Dir("hidden"));
    // The user change cannot be undone, so it happens in the child process. The group goes first,
    // because the right to change it is lost with the user. The child exits with 2 if it could not
    // change, 1 for a wrong list and 0 for the right one. The expected order is again the table's,
    // not the order of creation.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            _exit(Installed(VORL_FAMILY_MASK) == std::vector<std::string>{"oxa.wad", "vorl.wad"}
                      ? 0
                      : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The name must be the whole last part of the path, after a slash. A bare name gives 0, as do a
// longer name that ends the same way, a backslash as separator and a slash at the end. The empty
// path checks one that is shorter than the name.
TEST(PathNamesFile, NeedsASeparatorBeforeTheNameIgnoringCase) {
    struct Case {
        const char *path, *name;
        int expected;
    } cases[] = {
        {"/games/vorl2.wad", "vorl2.wad", 1},  {"/games/VORL2.WAD", "vorl2.wad", 1},
        {"/vorl2.wad", "vorl2.wad", 1},        {"vorl2.wad", "vorl2.wad", 0},
        {"/games/xvorl2.wad", "vorl2.wad", 0}, {"games\\vorl2.wad", "vorl2.wad", 0},
        {"/games/vorl2.wad/", "vorl2.wad", 0}, {"", "vorl2.wad", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(D_PathNamesFile(c.path, c.name), c.expected) << c.path;
    }
}

} // namespace
