// An extra parameter whose double quote is never closed would make the game
// reject its whole response file: the parameter window refuses it, and every
// parameter it keeps reads back as the game reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/m_response.h"
#include "glyphdeck/gd_editing_support.h"
#include "launch/launch.h"
#include "multiplayer/mp_options.h"
#include "multiplayer/mp_test_support.h"
#include "support/test_support.h"

using gdedit::Press;
using gdedit::Type;

namespace {

void ClearParams() {
    for (char *&slot : mp_options.extra_params) {
        std::free(slot);
        slot = nullptr;
    }
}

// The arguments the game takes from the response file the writer makes;
// false when it would refuse the file.
bool ReadBack(std::vector<std::string> &args) {
    std::string text = mptest::Written(MP_AddExtraParams);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    std::vector<char *> tokens;
    if (!M_TokeniseResponseText(buffer.data(), text.size(), tokens)) {
        return false;
    }
    args.assign(tokens.begin(), tokens.end());
    return true;
}

class ParamQuotesTest : public gdtest::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ClearParams();
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        ClearParams();
    }
};

TEST_F(ParamQuotesTest, AnUnclosedQuoteIsRefusedAndWhatIsKeptReadsBack) {
    struct Case {
        const char *typed;
        bool kept;
        std::vector<std::string> game_reads;
    };
    const Case cases[] = {
        {"-file \"my maps.wad\"", true, {"-file", "my maps.wad"}},
        {"-set \"a b\" \"\"", true, {"-set", "a b", ""}},
        // A quote inside a word is part of the word.
        {"say\"hi", true, {"say\"hi"}},
        {"\"a\"b", true, {"a", "b"}},
        {"-file \"my maps.wad", false, {}},
        {"\"", false, {}},
        {"-set \"a b\" \"c", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        gdedit::CloseAtEnd close;
        MP_OpenExtraParams(nullptr, nullptr);
        Window *params = GD_TopWindow();
        gdedit::Paint();
        Press(SDLK_RETURN);
        Type(c.typed);
        Press(SDLK_RETURN);
        if (c.kept) {
            EXPECT_STREQ(mp_options.extra_params[0], c.typed);
            EXPECT_EQ(GD_TopWindow(), params);
        } else {
            EXPECT_EQ(mp_options.extra_params[0], nullptr);
            // A message box says why.
            EXPECT_NE(GD_TopWindow(), params);
        }
        std::vector<std::string> args;
        ASSERT_TRUE(ReadBack(args)) << "the game would refuse the response file";
        EXPECT_EQ(args, c.game_reads);
        ClearParams();
    }
}

} // namespace
