// Console text conversion through iconv, and the user's character set taken
// from the environment without changing the program's locale.
#include "platform/p_charset.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace {

using test_support::ScopedEnv;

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
        // A stateful character set: the escape sequences leave no trace.
        {"\x1b$B$\"\x1b(B!", "ISO-2022-JP", "\xe3\x81\x82!"},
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

TEST(ConsoleCharset, ComesFromTheEnvironmentsLocale) {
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

} // namespace
