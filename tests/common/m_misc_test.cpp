// String and file helpers, on real files in a temporary directory.
#include "common/m_misc.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#ifdef _WIN32
#include <windows.h>

#include "platform/p_charset.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/m_argv.h"
#include "support/test_support.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempDir;
using test_support::WriteFile;

namespace fs = std::filesystem;

// The tested helpers hand back raw char pointers that the caller must release with free, so
// HeapText needs this deleter; the default one would call delete. unique_ptr skips the deleter for
// null, so a helper's null result can be held as well.
struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

TEST(ProgramBaseName, IsThePartBehindTheLastSeparator) {
    // M_ProgramBaseName takes no argument and works on these globals, so they are saved here and
    // put back at the end.
    char **saved_list = arg_list;
    const int saved_count = arg_count;
    struct Case {
        const char *argv0, *expected;
    } cases[] = {
        {"/usr/games/bin/quillane-setup-tamsk", "quillane-setup-tamsk"},
        {"quillane-setup", "quillane-setup"},
        {"./build/", ""},
    };
    for (const Case &c : cases) {
        // The list needs writable characters, and this copy also gives a known address to compare
        // the result with.
        std::string argv0 = c.argv0;
        char *list[] = {argv0.data(), nullptr};
        arg_list = list;
        arg_count = 1;
        const char *name = M_ProgramBaseName();
        EXPECT_STREQ(name, c.expected) << c.argv0;
        // No copy: the result points into the argument itself.
        EXPECT_EQ(name, argv0.data() + argv0.size() - strlen(c.expected));
    }
    // By now the globals point to a list and a string that ended with the loop body, so later
    // tests must not see them.
    arg_list = saved_list;
    arg_count = saved_count;
}

TEST(CreateDir, CreatesOneLevelAndToleratesAnExistingOne) {
    TempDir dir;
    M_CreateDir((dir / "new").c_str());
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    M_CreateDir((dir / "new").c_str());
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // One level only: missing parents are not created.
    M_CreateDir((dir / "a/b").c_str());
    // Looking for "a" rather than "a/b" shows that the failed call left nothing half made.
    EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(PathExists, FilesAndDirectoriesExistOthersDoNot) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    M_CreateDir((dir / "sub").c_str());
    EXPECT_EQ(M_PathExists((dir / "file").c_str()), 1);
    EXPECT_EQ(M_PathExists((dir / "sub").c_str()), 1);
    EXPECT_EQ(M_PathExists((dir / "missing").c_str()), 0);
    // Here the lookup fails because a regular file stands where a directory is needed, which must
    // give the same 0 as a missing name.
    EXPECT_EQ(M_PathExists((dir / "file/below").c_str()), 0);
    EXPECT_EQ(M_PathExists(""), 0);
}

#ifdef _WIN32
// A file another program holds without sharing it is there all the same.
TEST(PathExists, AFileHeldByAnotherProgramExists) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    // Share mode 0 makes every further open for reading fail until the handle is closed, even in
    // this process, so a check that merely tries to open the file would report it missing.
    HANDLE held = CreateFileW(P_Utf8ToWide(dir / "file").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(M_PathExists((dir / "file").c_str()), 1);
    // While this handle is open without delete sharing, the file cannot be removed from the
    // directory.
    CloseHandle(held);
}
#else
// Named pipes, modes, case-sensitive names and locales are POSIX's.
TEST(PathExists, DoesNotWaitForANamedPipesWriter) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Nothing opens the write end, so a blocking open for reading would hang right here.
    EXPECT_EQ(M_PathExists((dir / "pipe").c_str()), 1);
}

// A file that can be looked up but not read does not count. Root may read
// anything, so as root the check runs in a child that gives that up.
TEST(PathExistsDeathTest, AFileWithoutReadPermissionDoesNotExist) {
    TempDir dir;
    // The child must still be able to pass through the directory once it has given up root.
    // Otherwise the lookup of the file would fail because of the directory, and the test would
    // prove nothing about the file's own mode.
    chmod((dir / "").c_str(), 0755);
    WriteFile(dir / "secret", "x");
    chmod((dir / "secret").c_str(), 0);
    const std::string secret = dir / "secret";
    // Status 2 means the child could not give up root, 1 a wrong answer, 0 that the file is
    // refused while its directory still exists. The group goes first, since after setuid the
    // process may no longer change it.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            _exit(M_PathExists(secret.c_str()) == 0 && M_PathExists((dir / "").c_str()) == 1 ? 0
                                                                                             : 1);
        },
        testing::ExitedWithCode(0), "");
}

#endif

TEST(LengthOfFile, LeavesThePositionWhereItWas) {
    TempDir dir;
    WriteFile(dir / "data", std::string(1234, 'q'));
    FILE *file = fopen((dir / "data").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Position 100 is neither the start nor the end, so a length taken by seeking to the end is
    // caught whether it stays there or rewinds.
    fseek(file, 100, SEEK_SET);
    EXPECT_EQ(M_LengthOfFile(file), 1234);
    EXPECT_EQ(ftell(file), 100);
    fclose(file);
}

#ifndef _WIN32
std::string TextOf(const HeapText &text) {
    return text ? text.get() : "<null>";
}

struct CaseVariantCase {
    const char *on_disk;  // file created, relative to the directory
    const char *asked;    // path asked for, relative to the directory
    const char *expected; // path found, relative to the directory, or null
};

// The empty fixture only ties the test body to its table; each row runs as a test of its own with
// a new directory.
class FindCaseVariant : public testing::TestWithParam<CaseVariantCase> {};

TEST_P(FindCaseVariant, FindsTheSpellingOnDisk) {
    const CaseVariantCase &c = GetParam();
    TempDir dir;
    // Rows such as "Data/vorl2.wad" need their directory first; for a bare name the parent is the
    // temporary directory, which already exists.
    fs::create_directories(fs::path(dir / c.on_disk).parent_path());
    WriteFile(dir / c.on_disk, "wad");
    HeapText found(M_FindCaseVariant((dir / c.asked).c_str()));
    if (c.expected == nullptr) {
        EXPECT_EQ(found, nullptr) << TextOf(found);
    } else {
        // The whole path is compared, so the result must carry the directory part and not just the
        // corrected name.
        EXPECT_EQ(TextOf(found), dir / c.expected);
    }
}

// The rows pin a fixed set of spellings, not a case-blind search of the directory: "Vorl2.Wad"
// leads to "VORL2.wad", but "vorl2.wad" does not lead to "vOrL2.wad".
INSTANTIATE_TEST_SUITE_P(
    Spellings, FindCaseVariant,
    testing::Values(CaseVariantCase{"vorl2.wad", "vorl2.wad", "vorl2.wad"},
                    CaseVariantCase{"vorl2.wad", "VORL2.WAD", "vorl2.wad"},
                    CaseVariantCase{"VORL2.WAD", "vorl2.wad", "VORL2.WAD"},
                    CaseVariantCase{"VORL2.wad", "Vorl2.Wad", "VORL2.wad"},
                    // Only the first letter upper case: the last spelling
                    // tried, reached from either all-lower or all-upper.
                    CaseVariantCase{"Vorl2.wad", "vorl2.wad", "Vorl2.wad"},
                    CaseVariantCase{"Vorl2.wad", "VORL2.WAD", "Vorl2.wad"},
                    CaseVariantCase{"vOrL2.wad", "vorl2.wad", nullptr},
                    CaseVariantCase{"other.wad", "vorl2.wad", nullptr},
                    // The directory part keeps its spelling.
                    CaseVariantCase{"Data/vorl2.wad", "Data/VORL2.WAD", "Data/vorl2.wad"},
                    CaseVariantCase{"Data/vorl2.wad", "data/vorl2.wad", nullptr},
                    // A dot in the directory part is no extension.
                    CaseVariantCase{"MY.DIR/Readme", "MY.DIR/readme", "MY.DIR/Readme"},
                    CaseVariantCase{"Q", "q", "Q"}));
#endif

// The result is 1 only if the source and its terminator both fit: with size 4, "abc" needs exactly
// 4 bytes and gives 1, while "abcd" needs 5, is cut to "abc" and gives 0.
TEST(BoundedCopy, CopiesWhatFitsAndAlwaysTerminates) {
    struct Case {
        const char *src;
        size_t size;
        const char *expected;
        int result;
    } cases[] = {
        {"abcdef", 4, "abc", 0}, {"abc", 4, "abc", 1}, {"abcd", 4, "abc", 0},
        {"", 1, "", 1},          {"a", 1, "", 0},
    };
    for (const Case &c : cases) {
        char buf[16];
        // The filler makes stray writes visible: buf[c.size] is the first byte the helper may not
        // touch.
        memset(buf, '#', sizeof(buf));
        EXPECT_EQ(M_BoundedCopy(buf, c.src, c.size), c.result) << c.src << " " << c.size;
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(buf[c.size], '#') << "wrote beyond the size";
    }
    char untouched[4] = "xyz";
    // Size 0 has no room even for a terminator, so the buffer must stay as it is.
    EXPECT_EQ(M_BoundedCopy(untouched, "abc", 0), 0);
    EXPECT_STREQ(untouched, "xyz");
}

// The size is that of the whole buffer, not the room left: "ab" plus "cdef" in 6 bytes keeps 2 + 3
// characters and the terminator, giving "abcde" and 0.
TEST(BoundedAppend, AppendsWithinTheSameSize) {
    struct Case {
        const char *dest, *src;
        size_t size;
        const char *expected;
        int result;
    } cases[] = {
        {"ab", "cd", 6, "abcd", 1},
        {"ab", "cdef", 6, "abcde", 0},
        // Already full: only the terminator is written again.
        {"abc", "x", 4, "abc", 0},
        {"abc", "", 4, "abc", 1},
        {"", "abc", 4, "abc", 1},
    };
    for (const Case &c : cases) {
        char buf[16];
        memset(buf, '#', sizeof(buf));
        // The terminator is copied too, as the append finds its starting point by it; the bytes
        // behind it stay filler.
        memcpy(buf, c.dest, strlen(c.dest) + 1);
        EXPECT_EQ(M_BoundedAppend(buf, c.src, c.size), c.result) << c.dest << "+" << c.src;
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(buf[c.size], '#');
    }
}

TEST(BoundedAppend, WritesNothingIntoABufferFilledWithoutTerminator) {
    // Within the size of 3 there is no terminator; the first one is at index 4. The append must
    // stop searching at the size instead of running on to it.
    char buf[5] = {'a', 'b', 'c', '#', '\0'};
    EXPECT_EQ(M_BoundedAppend(buf, "x", 3), 0);
    EXPECT_EQ(memcmp(buf, "abc#", 5), 0);
}

TEST(DupString, MakesAnIndependentCopy) {
    std::string text = "Vorl II";
    HeapText copy(M_DupString(text.c_str()));
    text[0] = 'X';
    EXPECT_STREQ(copy.get(), "Vorl II");
}

TEST(HasPrefixAndSuffix, CompareCaseSensitively) {
    // An equal string is no prefix, since the text must be longer, whereas below an equal string
    // does count as a suffix. Callers cannot treat the two as mirror images.
    EXPECT_EQ(M_HasPrefix("abc", "abc"), 0);
    EXPECT_EQ(M_HasPrefix("abc", "ab"), 1);
    EXPECT_EQ(M_HasPrefix("abc", ""), 1);
    EXPECT_EQ(M_HasPrefix("abc", "AB"), 0);
    EXPECT_EQ(M_HasPrefix("ab", "abc"), 0);
    EXPECT_EQ(M_HasSuffix("abc", "abc"), 1);
    EXPECT_EQ(M_HasSuffix("abc", "bc"), 1);
    EXPECT_EQ(M_HasSuffix("abc", ""), 1);
    EXPECT_EQ(M_HasSuffix("abc", "BC"), 0);
    EXPECT_EQ(M_HasSuffix("bc", "abc"), 0);
}

// The search goes on behind each match, so "aaa" has one "aa" and gives "ba". Inserted text is not
// searched again; with "ab" replaced by "abab" that would never end.
TEST(StringReplace, ReplacesEveryOccurrenceWithoutOverlap) {
    struct Case {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"a.b.c", ".", "::", "a::b::c"},
        {"hello", "l", "", "heo"},
        {"hello", "xyz", "q", "hello"},
        {"", "a", "b", ""},
        {"end.wad", ".wad", ".cfg", "end.cfg"},
        {"abab", "ab", "abab", "abababab"},
        // An empty pattern occurs nowhere.
        {"abc", "", "x", "abc"},
    };
    for (const Case &c : cases) {
        HeapText result(M_StringReplace(c.text, c.pattern, c.replacement));
        EXPECT_STREQ(result.get(), c.expected) << c.text << " " << c.pattern;
    }
}

TEST(StringJoin, ConcatenatesUpToTheNullPointer) {
    // Variable arguments carry no count, so the null pointer is what ends the list; the empty
    // string in the middle must not.
    HeapText joined(M_StringJoin("a", "bc", "", "def", nullptr));
    EXPECT_STREQ(joined.get(), "abcdef");
    HeapText single(M_StringJoin("only", nullptr));
    EXPECT_STREQ(single.get(), "only");
}

TEST(FormatBounded, ReturnsTheLengthWrittenAndTerminates) {
    char buf[8];
    EXPECT_EQ(M_FormatBounded(buf, sizeof(buf), "%d-%s", 42, "ab"), 5);
    EXPECT_STREQ(buf, "42-ab");
    // Unlike snprintf, which would return 10 here, the result counts what was stored: 7 characters
    // and a terminator fill the 8 bytes. The exact fit below returns 7 too, so the result alone
    // does not reveal a cut.
    EXPECT_EQ(M_FormatBounded(buf, sizeof(buf), "%s", "0123456789"), 7);
    EXPECT_STREQ(buf, "0123456");
    EXPECT_EQ(M_FormatBounded(buf, sizeof(buf), "%s", "1234567"), 7);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(M_FormatBounded(buf, 1, "%s", "abc"), 0);
    EXPECT_STREQ(buf, "");
    // Five bytes include the terminator, so the check after the call with size 0 reads a proper
    // string.
    memcpy(buf, "keep", 5);
    EXPECT_EQ(M_FormatBounded(buf, 0, "%s", "abc"), 0);
    EXPECT_STREQ(buf, "keep");
}

#ifndef _WIN32
TEST(ConsoleTextToUtf8, FollowsTheUsersCharacterSetWithoutTouchingTheLocale) {
    {
        // LC_ALL outranks the other locale variables, so the machine's own settings do not matter;
        // the block ends this value before the next is set.
        ScopedEnv all("LC_ALL", "C.UTF-8");
        HeapText text(M_ConsoleTextToUtf8("Gr\xc3\xbc\xc3\x9f \xff"));
        EXPECT_STREQ(text.get(), "Gr\xc3\xbc\xc3\x9f ?");
    }
    {
        ScopedEnv all("LC_ALL", "C");
        // The "C" locale has no meaning for bytes above 127, so each of the two becomes one
        // question mark.
        HeapText text(M_ConsoleTextToUtf8("Gr\xfc\xdf"));
        EXPECT_STREQ(text.get(), "Gr??");
    }
    // With a null pointer setlocale only asks. A program starts in "C", so any other answer means
    // the conversion changed the locale for the whole process.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

// A Latin-1 console, with a locale compiled into a temporary directory so
// that the machine need not have it installed.
TEST(ConsoleTextToUtf8, ConvertsFromALatin1Console) {
    TempDir dir;
    // The compiled locale is a directory whose name must equal the LC_ALL value below, as the C
    // library looks it up by that name under LOCPATH.
    const std::string compile =
        "localedef -i en_US -f ISO-8859-1 '" + (dir / "en_US.ISO-8859-1") + "' >/dev/null 2>&1";
    if (system(compile.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot compile a Latin-1 locale here";
    }
    ScopedEnv locpath("LOCPATH", (dir / "").c_str());
    ScopedEnv all("LC_ALL", "en_US.ISO-8859-1");
    // Each Latin-1 byte above 127 becomes two bytes in UTF-8: fc turns into c3 bc, df into c3 9f
    // and f6 into c3 b6.
    HeapText text(M_ConsoleTextToUtf8("Gr\xfc\xdf J\xf6rg"));
    EXPECT_STREQ(text.get(), "Gr\xc3\xbc\xc3\x9f J\xc3\xb6rg");
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}
#endif

} // namespace
