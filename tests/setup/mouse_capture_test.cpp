// The mouse button input and the mouse page's conflict rule.
#include "setup/mouse_capture.h"

#include <gtest/gtest.h>

#include "config/m_controls.h"
#include "setup/mouse.h"
#include "setup/page_support.h"

using pagetest::Isolated;
using pagetest::Press;

namespace {

// Buttons are stored counting from 0, with a negative value meaning no button. The first three
// have words for names, and from 3 on the number shown is one higher than the one stored, so 9
// reads "BUTTON #10".
TEST(MouseButtonName, NamesAndWidths) {
    struct Case {
        int button;
        const char *text;
    };
    const Case cases[] = {{-1, "(none)"},   {-7, "(none)"},    {0, "LEFT"},
                          {1, "RIGHT"},     {2, "MID"},        {3, "BUTTON #4"},
                          {4, "BUTTON #5"}, {9, "BUTTON #10"}, {14, "BUTTON #15"}};
    for (const Case &c : cases) {
        char text[20];
        SU_MouseButtonName(c.button, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.button;
    }
}

// One mouse row on `variable` in a window of its own, focused.
MouseCapture *MouseRow(int *variable) {
    Window *w = GD_OpenWindow(nullptr);
    Table *table = GD_MakeTable(2);
    GD_Append(w, table);
    SU_AddMouseButtonRow(table, "row", variable);
    // The row function hands nothing back here, so the input is fetched as the table's last cell.
    // The unchecked cast holds only while the row adds its MouseCapture last.
    auto *input = static_cast<MouseCapture *>(table->cells.back());
    GD_FocusWidget(w, input);
    return input;
}

TEST(MouseCapture, EveryButtonIsTakenWhereverThePointerIs) {
    struct Case {
        int sdl_button, stored;
        const char *shown;
    };
    // SDL numbers the middle button 2 and the right one 3, while the stored values put right at 1
    // and middle at 2. From the wheel on, the stored value is the SDL number less one: 6 is stored
    // as 5 and shown as "BUTTON #6".
    const Case cases[] = {
        {SDL_BUTTON_LEFT, 0, "LEFT"},
        {SDL_BUTTON_RIGHT, 1, "RIGHT"},
        {SDL_BUTTON_MIDDLE, 2, "MID"},
        {SDL_BUTTON_WHEELUP, 3, "BUTTON #4"},
        {SDL_BUTTON_WHEELDOWN, 4, "BUTTON #5"},
        {6, 5, "BUTTON #6"},
        {15, 14, "BUTTON #15"},
    };
    Isolated(vorl, [&] {
        for (const Case &c : cases) {
            // Starting from no button makes a stored 0, the left button, show up as a change.
            mouseb_backward = -1;
            MouseCapture *input = MouseRow(&mouseb_backward);
            const int windows = GD_WindowCount();
            Press(SDLK_RETURN);
            ASSERT_EQ(GD_WindowCount(), windows + 1);
            EXPECT_NE(pagetest::Screen().find("Press the new mouse button..."), std::string::npos);
            gdtest::ClickCell(1, 23, c.sdl_button);
            EXPECT_EQ(GD_WindowCount(), windows) << c.sdl_button;
            EXPECT_EQ(mouseb_backward, c.stored);
            pagetest::Screen();
            EXPECT_EQ(gdtest::Text(input->x, input->y, static_cast<int>(strlen(c.shown))), c.shown);
            // Each case opens a row window of its own, which has to go before the next one counts
            // windows.
            gdtest::CloseAllWindows();
        }
    });
}

TEST(MouseCapture, AClickOnTheBoxsCloseIsTheLeftButtonAndEscapeCancels) {
    Isolated(vorl, [] {
        mouseb_use = 2;
        MouseRow(&mouseb_use);
        const int windows = GD_WindowCount();
        Press(SDLK_RETURN);
        Press(SDLK_ESCAPE);
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(mouseb_use, 2);

        Press(SDLK_RETURN);
        Window *box = GD_TopWindow();
        pagetest::Screen();
        WindowAction *close = box->action_slots[1];
        // In a key capture the same click cancels; here it is itself a left button press, so 2
        // becomes 0 instead of being kept.
        gdtest::ClickCell(close->x + 1, close->y);
        EXPECT_EQ(GD_WindowCount(), windows);
        EXPECT_EQ(mouseb_use, 0);
    });
}

TEST(MouseCapture, ConflictsShiftAndDelete) {
    Isolated(vorl, [] {
        mouseb_fire = 0;
        // This shares button 0 with the action being set and must lose it, while strafe on button
        // 1 must stay.
        mouseb_use = 0;
        mouseb_strafe = 1;
        MouseRow(&mouseb_fire);
        Press(SDLK_RETURN);
        gdtest::ClickCell(5, 5, SDL_BUTTON_LEFT);
        EXPECT_EQ(mouseb_fire, 0);
        EXPECT_EQ(mouseb_use, -1);
        EXPECT_EQ(mouseb_strafe, 1);

        mouseb_use = 0;
        gdtest::PushKey(SDLK_RSHIFT, 0, false);
        GD_RouteInput();
        Press(SDLK_RETURN);
        // Shift is down only while Return starts the capture and is up again before the click, so
        // the choice to keep duplicates is made at the start.
        gdtest::PushKeyUp(SDLK_RSHIFT);
        gdtest::ClickCell(5, 5, SDL_BUTTON_LEFT);
        EXPECT_EQ(mouseb_fire, 0);
        EXPECT_EQ(mouseb_use, 0);

        Press(SDLK_DELETE);
        EXPECT_EQ(mouseb_fire, -1);
        EXPECT_EQ(mouseb_use, 0);
    });
}

TEST(MouseConflicts, EveryOtherActionWithTheButtonLosesIt) {
    int *const all[] = {&mouseb_fire,        &mouseb_strafe,    &mouseb_forward, &mouseb_strafeleft,
                        &mouseb_straferight, &mouseb_backward,  &mouseb_use,     &mouseb_jump,
                        &mouseb_prevweapon,  &mouseb_nextweapon};
    // Each action takes a turn as the one just set, with all ten on button 1, so an action left
    // out of the rule fails here.
    for (int *set : all) {
        for (int *v : all) {
            *v = 1;
        }
        SU_ClearDuplicateMouseButtons(nullptr, set);
        for (int *v : all) {
            EXPECT_EQ(*v, v == set ? 1 : -1);
        }
    }
    mouseb_use = 1;
    mouseb_strafe = 1;
    mouseb_fire = 0;
    SU_ClearDuplicateMouseButtons(nullptr, &mouseb_use);
    EXPECT_EQ(mouseb_strafe, -1);
    EXPECT_EQ(mouseb_fire, 0);
}

TEST(MouseCapture, MeasuresAsWideAsTheLongestNameACaptureGives) {
    Isolated(vorl, [] {
        // "BUTTON #16", the highest button, whatever the field holds now.
        for (int button : {-1, 0, 4, 9, 15}) {
            // The input works on the loop variable's address, so it is disposed of before that
            // iteration ends. It never joins a window, which leaves the disposal to the test.
            MouseCapture *input = SU_MakeMouseCapture(&button);
            GD_Measure(input);
            EXPECT_EQ(input->w, 10) << button;
            GD_Dispose(input);
        }
        // Stored 120 is shown as 121, one character longer than "BUTTON #16", so the width must
        // grow from 10 to 11.
        int from_a_file = 120;
        MouseCapture *input = SU_MakeMouseCapture(&from_a_file);
        GD_Measure(input);
        EXPECT_EQ(input->w, 11); // "BUTTON #121" drawn whole
        GD_Dispose(input);
    });
}

} // namespace
