// The editing demo's windows on the null back end, driven by keys as a user
// would drive them: the keys reach the widgets through the top window, and
// the screen is read back as text.
#include "gd_editing_support.h"

#include "glyphdeck/demo/gd_editing_demo.h"

#include <string>

namespace {

using gdnull::Press;
using gdtest::NullToolkitTest;

class EditingDemoTest : public NullToolkitTest {
  protected:
    void TearDown() override {
        NullToolkitTest::TearDown();
        GD_ForgetEditingDemo();
    }
    static bool Shows(const std::string &text) {
        return GD_ScreenText().find(text) != std::string::npos;
    }
};

TEST_F(EditingDemoTest, KeysToggleABoxAndEditAName) {
    testing::internal::CaptureStdout();
    GD_OpenEditingDemo(EditingDemoChoice{});
    GD_PaintDesktop();
    EXPECT_TRUE(Shows("(•) Full screen")) << GD_ScreenText();
    Press(' ');
    GD_PaintDesktop();
    EXPECT_TRUE(Shows("( ) Full screen")) << GD_ScreenText();
    // Escape closes the choices; the values window below takes the keys.
    Press(KEY_ESC);
    GD_PaintDesktop();
    EXPECT_FALSE(Shows("Choices")) << GD_ScreenText();
    for (const int key :
         {KEY_ENTER, KEY_BKSP, KEY_BKSP, int{'a'}, gdnull::TypedCode(0xE9), KEY_ENTER}) {
        Press(key);
    }
    GD_PaintDesktop();
    EXPECT_TRUE(Shows("Player name: Player éaé")) << GD_ScreenText();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "changed: fullscreen\nchanged: player_name\n");
}

TEST_F(EditingDemoTest, PopUpNearTheBottomOpensAboveAndEscapeClosesIt) {
    EditingDemoChoice choice;
    choice.popup = "bottom";
    GD_OpenEditingDemo(choice);
    GD_PaintDesktop();
    const std::vector<std::string> lines = GD_ScreenLines();
    // Eight entries on rows 15 to 22, the frame from row 14.
    EXPECT_NE(lines[14].find("┌─────────┐"), std::string::npos) << GD_ScreenText();
    EXPECT_NE(lines[15].find("First"), std::string::npos) << GD_ScreenText();
    EXPECT_NE(lines[22].find("Eighth"), std::string::npos) << GD_ScreenText();
    Press(KEY_DOWN);
    Press(KEY_DOWN);
    Press(KEY_ENTER);
    GD_PaintDesktop();
    EXPECT_TRUE(Shows("Choice:Third")) << GD_ScreenText();
    EXPECT_FALSE(Shows("Eighth"));
    // Escape closes the window of the drop-down, and the one below it.
    Press(KEY_ESC);
    Press(KEY_ESC);
    EXPECT_EQ(GD_TopWindow(), nullptr);
}

} // namespace
