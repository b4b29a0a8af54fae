// Console text conversion (iconv on Linux, the code pages on Windows), the
// user's character set taken without changing the program's locale, and
// the text and paths handed to a game.
#include "platform/p_charset.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "support/temp_root.h"

#ifndef _WIN32
#include "support/test_support.h"
#endif

namespace {

namespace fs = std::filesystem;

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

std::string Convert(const char *text, const char *charset) {
    std::unique_ptr<char, FreeDeleter> result(P_ConvertToUtf8(text, charset));
    return result ? result.get() : "<null>";
}

TEST(ConvertToUtf8, ConvertsFromTheGivenCharacterSet) {
    struct Case {
        const char *text, *charset, *expected;
    } cases[] = {
        {"caf\xe9", "ISO-8859-1", "caf\xc3\xa9"},
        {"\x82t\x82", "CP437", "\xc3\xa9t\xc3\xa9"},
        {"\xdb\xb0", "CP437", "\xe2\x96\x88\xe2\x96\x91"},
        {"plain", "CP437", "plain"},
        {"", "ISO-8859-1", ""},
#ifndef _WIN32
        // A stateful character set: the escape sequences leave no trace.
        {"\x1b$B$\"\x1b(B!", "ISO-2022-JP", "\xe3\x81\x82!"},
#endif
        // Bytes that are no character of the set become '?'.
        {"a\x80z", "ASCII", "a?z"},
        {"\x82\xa0x\x82", "SHIFT_JIS", "\xe3\x81\x82x?"},
        // UTF-8 passes through unchanged, but what is no valid UTF-8 (a
        // stray byte, a character cut off at the end, an over-long form)
        // becomes '?'.
        {"Gr\xc3\xbc\xc3\x9f \xff", "UTF-8", "Gr\xc3\xbc\xc3\x9f ?"},
        {"\xfe", "utf8", "?"},
        {"ab\xe2\x82", "UTF-8", "ab??"},
        {"\xc0\xafx", "UTF-8", "??x"},
        {"\xe2\x82\xac", "utf8", "\xe2\x82\xac"},
        // A character set iconv does not know keeps only ASCII.
        {"ok\xe9", "NO-SUCH-CHARSET", "ok?"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Convert(c.text, c.charset), c.expected) << c.charset << ": " << c.text;
    }
}

TEST(ConvertToUtf8, HandlesTextLongerThanOneConversionChunk) {
    const std::string latin(5000, '\xe9');
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        expected += "\xc3\xa9";
    }
    EXPECT_EQ(Convert(latin.c_str(), "ISO-8859-1"), expected);
}

#ifndef _WIN32
TEST(ConsoleCharset, ComesFromTheEnvironmentsLocale) {
    using test_support::ScopedEnv;
    struct Case {
        const char *lc_all, *lc_ctype, *lang, *expected;
    } cases[] = {
        {"C.UTF-8", nullptr, nullptr, "UTF-8"},
        {nullptr, "C.UTF-8", nullptr, "UTF-8"},
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},
        {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
        {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
        // A locale that is not installed falls back to plain ASCII.
        {"xx_NOWHERE.ISO-8859-15", nullptr, nullptr, "ANSI_X3.4-1968"},
    };
    for (const Case &c : cases) {
        ScopedEnv all("LC_ALL", c.lc_all), ctype("LC_CTYPE", c.lc_ctype), lang("LANG", c.lang);
        EXPECT_EQ(P_ConsoleCharset(), c.expected)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}
#else
// The runtime's narrow text (getenv's, the arguments it splits) is in the
// ANSI code page.
TEST(ConsoleCharset, IsTheAnsiCodePage) {
    EXPECT_EQ(P_ConsoleCharset(), "CP1252");
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}
#endif

// Files named in UTF-8 under the test's own directory.
class GameText : public TempRootTest {
  protected:
    static fs::path FromUtf8(const std::string &text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    }
    static std::string ToUtf8(const fs::path &path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    // Makes the file `name` (UTF-8) holding `contents`; its full path.
    std::string Put(const std::string &name, const std::string &contents) {
        const fs::path path = root_ / FromUtf8(name);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return ToUtf8(path);
    }
    // What the narrow C runtime a game uses reads from `path`.
    static std::string ReadNarrow(const std::string &path) {
        FILE *file = fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return "<cannot open>";
        }
        std::string contents(64, '\0');
        contents.resize(fread(contents.data(), 1, contents.size(), file));
        fclose(file);
        return contents;
    }
};

constexpr const char *CYRILLIC = "\xd0\x92\xd0\xb0\xd1\x81\xd1\x8f"; // four letters

#ifdef _WIN32
// Text for the game is in the ANSI code page (1252 in the test prefix), and
// only where every character has its own code there.
TEST(TextForGame, IsInTheAnsiCodePageOrNothing) {
    ASSERT_EQ(P_ConsoleCharset(), "CP1252");
    struct Case {
        const char *text;
        std::optional<std::string> expected;
    } cases[] = {
        {"-warp 1 -skill 3", "-warp 1 -skill 3"},
        {"", ""},
        {"Jos\xc3\xa9 \xe2\x82\xac", "Jos\xe9 \x80"},
        {CYRILLIC, std::nullopt},
        // No look-alike in place of a character the page lacks ("\u0142").
        {"\xc5\x82", std::nullopt},
        // What is no valid UTF-8 means no text at all.
        {"caf\xe9", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(P_TextForGame(c.text), c.expected) << c.text;
    }
}
#else
TEST(TextForGame, IsTheSameBytes) {
    for (const char *text : {"-warp 1", "", "Jos\xc3\xa9", CYRILLIC, "caf\xe9"}) {
        EXPECT_EQ(P_TextForGame(text), std::optional<std::string>(text)) << text;
    }
}
#endif

// Whatever the path's letters, a game opening the path it is given reads
// the file meant.
TEST_F(GameText, APathForTheGameOpensTheSameFile) {
    for (const std::string &name :
         {std::string("plain/quillane.rsp"), std::string("caf\xc3\xa9/quillane.rsp"),
          std::string(CYRILLIC) + "/" + CYRILLIC + ".rsp"}) {
        const std::string path = Put(name, "-warp 1\n" + name);
        const std::optional<std::string> for_game = P_PathForGame(path);
        ASSERT_TRUE(for_game.has_value()) << name;
        EXPECT_EQ(ReadNarrow(*for_game), "-warp 1\n" + name) << name;
    }
}

#ifdef _WIN32
// A path the code page cannot spell has no short form before it exists:
// then there is no path for the game, and the launch is refused.
TEST_F(GameText, AnUnspellablePathThatDoesNotExistHasNoForm) {
    EXPECT_EQ(P_PathForGame(ToUtf8(root_ / FromUtf8(CYRILLIC) / "quillane.rsp")), std::nullopt);
    EXPECT_EQ(P_PathForGame(ToUtf8(root_) + "\\caf\xe9"), std::nullopt);
}
#endif

} // namespace
