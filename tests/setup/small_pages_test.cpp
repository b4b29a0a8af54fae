// The compatibility page, the multiplayer identity page and the keyboard
// page's rows and "Always run".
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/m_misc.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "multiplayer/mp_config.h"
#include "setup/compatibility.h"
#include "setup/key_capture.h"
#include "setup/keyboard.h"
#include "setup/mouse.h"
#include "setup/mouse_capture.h"
#include "setup/page_support.h"

using pagetest::CountKind;
using pagetest::FindKind;
using pagetest::Isolated;
using pagetest::Press;

namespace {

// Opens the setup pages in child processes and drives them with key presses, then checks the
// global variables the pages edit and the text on screen. A test sets its globals before opening a
// page, finds widgets in the top window by kind and depth-first position, focuses one and presses
// keys. The positions are part of what is tested: another widget of the same kind placed earlier
// shifts the later ones. Each Isolated block is a process of its own, so neither globals nor state
// remembered by a page pass from one block to the next.
TEST(CompatibilityPage, ANonZeroShowsTickedAndTogglesToZeroThenOne) {
    Isolated(vorl, [] {
        // Neither 0 nor 1, so the toggles below show that unticking stores 0 and ticking again
        // stores 1, not the former 2.
        vanilla_savegame_limit = 2;
        vanilla_demo_limit = 1;
        SU_OpenCompatibilityPage();
        const std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Vanilla savegame limit"), std::string::npos);
        EXPECT_NE(screen.find("Vanilla demo limit"), std::string::npos);
        auto *box = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        // A failed ASSERT leaves only this lambda; Isolated then sees the failure and ends the
        // child with status 1, which fails the test in the parent.
        ASSERT_EQ(box->variable, &vanilla_savegame_limit);
        GD_FocusWidget(GD_TopWindow(), box);
        Press(SDLK_SPACE, ' ');
        EXPECT_EQ(vanilla_savegame_limit, 0);
        Press(SDLK_SPACE, ' ');
        EXPECT_EQ(vanilla_savegame_limit, 1);
        EXPECT_EQ(vanilla_demo_limit, 1);
    });
}

TEST(MultiplayerPage, TheTenthRowEditsMacroZeroAndTextsStopAtWhatTheFilesHold) {
    Isolated(vorl, [] {
        MP_DefaultChatMacros();
        player_name = M_DupString("tester");
        MP_OpenConfigWindow();
        const std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Player name:"), std::string::npos);
        EXPECT_NE(screen.find("#1 "), std::string::npos);
        EXPECT_NE(screen.find("#10"), std::string::npos);
        EXPECT_NE(screen.find("tester"), std::string::npos);
        // Boxes in order: the name, then rows #1 to #10.
        auto *first = static_cast<TextBox *>(FindKind(GD_TopWindow(), &gd_textbox_kind, 1));
        // The skip count equals the row number because box 0 is the player name, so 10 finds row
        // #10, which edits chat_macros[0].
        auto *tenth = static_cast<TextBox *>(FindKind(GD_TopWindow(), &gd_textbox_kind, 10));
        EXPECT_EQ(first->variable, &chat_macros[1]);
        EXPECT_EQ(tenth->variable, &chat_macros[0]);
        EXPECT_EQ(first->size, 40);
        GD_FocusWidget(GD_TopWindow(), tenth);
        Press(SDLK_RETURN);
        // The expected forty x's leave no room for old text, so these two presses must empty the
        // box: a default macro 0 longer than two characters would break the test.
        Press(SDLK_BACKSPACE);
        Press(SDLK_BACKSPACE);
        // Five more than the box's size of 40, so the last five must be dropped.
        for (int i = 0; i < 45; ++i) {
            Press(SDLK_x, 'x');
        }
        Press(SDLK_RETURN);
        EXPECT_EQ(std::string(chat_macros[0]), std::string(40, 'x'));
        // Multi-byte characters reach the byte limit before the character one.
        GD_FocusWidget(GD_TopWindow(), first);
        Press(SDLK_RETURN);
        // Must be at least as many as the default text of macro 1 has characters, or the byte
        // count below includes what is left of it.
        for (int i = 0; i < 30; ++i) {
            Press(SDLK_BACKSPACE);
        }
        // Forty characters would fit the box's size but need 120 bytes. Input has to stop at 32
        // characters, 96 bytes, since a 33rd would make 99, and no character may be cut in the
        // middle.
        for (int i = 0; i < 40; ++i) {
            Press(SDLK_WORLD_73, 0x2591 /* a shade block, three bytes */);
        }
        Press(SDLK_RETURN);
        EXPECT_LE(std::strlen(chat_macros[1]), static_cast<size_t>(M_CONFIG_STRING_MAX));
        EXPECT_EQ(std::strlen(chat_macros[1]), 96u);
        auto *name = static_cast<TextBox *>(FindKind(GD_TopWindow(), &gd_textbox_kind, 0));
        EXPECT_EQ(name->size, 25);
    });
}

TEST(MultiplayerPage, WithoutUserOrUsernameThePlayerIsPlayer) {
    Isolated(vorl, [] {
        // The environment is changed in the child only, so other tests keep their USER and
        // USERNAME.
        unsetenv("USER");
        unsetenv("USERNAME");
        free(player_name);
        // Cleared after the free so that no dangling pointer stays behind and the name checked
        // below can only come from MP_DefaultPlayerName.
        player_name = nullptr;
        MP_DefaultPlayerName();
        EXPECT_STREQ(player_name, "player");
    });
}

TEST(KeyboardPage, AlwaysRunPutsBackTheSpeedButtonItReplaced) {
    Isolated(vorl, [] {
        // An ordinary button number to be replaced: ticking turns 2 into 29, and unticking must
        // bring the 2 back.
        joyb_speed = 2;
        SU_OpenKeyboardPage("quillane-vorl");
        auto *run = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        ASSERT_EQ(run->label, "Always run");
        GD_FocusWidget(GD_TopWindow(), run);
        Press(SDLK_SPACE, ' ');
        EXPECT_EQ(joyb_speed, 29);
        // Closed and opened again in between: still remembered.
        GD_DismissWindow(GD_TopWindow());
        SU_OpenKeyboardPage("quillane-vorl");
        // Looked up again because the earlier pointer belongs to the window just dismissed.
        run = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        // The new window's box must start ticked, as joyb_speed is still 29.
        EXPECT_EQ(*run->variable, 1);
        GD_FocusWidget(GD_TopWindow(), run);
        Press(SDLK_SPACE, ' ');
        EXPECT_EQ(joyb_speed, 2);
    });
    // A second process is needed: in the first one the page has already remembered a speed button,
    // which would hide the case of having none.
    Isolated(vorl, [] {
        joyb_speed = 29; // from the file: nothing to put back
        SU_OpenKeyboardPage("quillane-vorl");
        auto *run = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        EXPECT_EQ(*run->variable, 1);
        GD_FocusWidget(GD_TopWindow(), run);
        Press(SDLK_SPACE, ' ');
        // With no remembered button, unticking falls back to -1.
        EXPECT_EQ(joyb_speed, -1);
        EXPECT_NE(pagetest::Screen().find("T=Test"), std::string::npos);
    });
}

// The rows each family's windows show, by the variables they edit.
TEST(KeyboardPage, RowsPerFamily) {
    // The counts are key capture widgets: main_rows on the page itself, extra_rows behind its
    // first button and other_rows behind its second. For tamsk these are 11, 27 and 48.
    struct Case {
        GameVariant family;
        int main_rows, extra_rows, other_rows;
        bool jump, scrolled, center_view;
    };
    const Case cases[] = {
        {vorl, 10, 10, 44, false, false, false},
        {sarvane, 10, 19, 44, false, true, true},
        {tamsk, 11, 27, 48, true, true, true},
        {orvene, 11, 23, 39, true, true, false},
    };
    // One child per family, since current_family is set before the toolkit starts.
    for (const Case c : cases) {
        Isolated(c.family, [c] {
            SU_OpenKeyboardPage("game");
            EXPECT_EQ(CountKind(GD_TopWindow(), &su_key_capture_kind), c.main_rows);
            EXPECT_EQ(pagetest::Screen().find("Jump") != std::string::npos, c.jump);
            Button *more = static_cast<Button *>(FindKind(GD_TopWindow(), &gd_button_kind));
            ASSERT_EQ(more->label, "More controls...");
            GD_FocusWidget(GD_TopWindow(), more);
            Press(SDLK_RETURN);
            // Pressing the button has put a new window on top, so this is no longer the keyboard
            // page.
            Window *extra = GD_TopWindow();
            EXPECT_EQ(CountKind(extra, &su_key_capture_kind), c.extra_rows);
            EXPECT_EQ(CountKind(extra, &gd_scrollpane_kind), c.scrolled ? 1 : 0);
            bool center = false;
            // The loop ends when FindKind runs out of matches and returns null, which the cast
            // keeps null. Each pass searches from the root again with a higher skip count.
            for (int i = 0;
                 auto *k = static_cast<KeyCapture *>(FindKind(extra, &su_key_capture_kind, i));
                 ++i) {
                // The row is recognised by the variable it edits, so its label may change freely.
                center = center || k->variable == &key_lookcenter;
            }
            EXPECT_EQ(center, c.center_view);
            if (c.family == vorl) {
                // The weapons header on the first row, no empty row above.
                auto *first = static_cast<Label *>(FindKind(extra, &gd_label_kind));
                EXPECT_EQ(first->content, std::string(" - Weapons - "));
            }
            // The extra window has to go first, or the search for the second button would look
            // inside it instead of the keyboard page.
            GD_DismissWindow(extra);
            Button *other = static_cast<Button *>(FindKind(GD_TopWindow(), &gd_button_kind, 1));
            GD_FocusWidget(GD_TopWindow(), other);
            Press(SDLK_RETURN);
            EXPECT_EQ(CountKind(GD_TopWindow(), &su_key_capture_kind), c.other_rows);
        });
    }
}

TEST(MousePage, RowsPerFamilyAndTheSpeedRange) {
    // Only the first entry spells out std::pair; the element type is deduced from it and the other
    // braces convert to it.
    for (auto [family, extra] : {std::pair{vorl, 6}, {tamsk, 7}, {orvene, 7}, {sarvane, 6}}) {
        Isolated(family, [extra] {
            mouse_sensitivity = 5;
            SU_OpenMousePage("game");
            const std::string screen = pagetest::Screen();
            for (const char *text :
                 {"Enable mouse", "Allow vertical mouse movement", "Double click acts as \"use\"",
                  "Acceleration threshold", "Fire/Attack", "Strafe on", "T=Test"}) {
                EXPECT_NE(screen.find(text), std::string::npos) << text;
            }
            auto *speed = static_cast<Spinner *>(FindKind(GD_TopWindow(), &gd_spinner_kind));
            EXPECT_EQ(speed->max.i, 256);
            Button *more = static_cast<Button *>(FindKind(GD_TopWindow(), &gd_button_kind));
            GD_FocusWidget(GD_TopWindow(), more);
            Press(SDLK_RETURN);
            EXPECT_NE(pagetest::Screen().find("Additional mouse buttons"), std::string::npos);
            // Counts only the window the button opened, as the top window has changed; capture
            // widgets on the mouse page itself are not included.
            EXPECT_EQ(CountKind(GD_TopWindow(), &su_mouse_capture_kind), extra);
        });
    }
}

} // namespace
