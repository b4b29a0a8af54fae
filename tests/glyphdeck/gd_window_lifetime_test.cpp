// Callbacks that close their own window while it handles input, and actions
// put back into their own slot: nothing freed may be used afterwards (the
// sanitizer build catches any use).
#include "gd_editing_support.h"

using gdedit::HeapString;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdnull::Type;
using gdtest::NullToolkitTest;

namespace {

class WindowLifetimeTest : public NullToolkitTest {};

void CloseTopWindow(Widget *, void *) {
    GD_DismissWindow(GD_TopWindow());
}

// Closes the top window and opens another in its place, which may well get
// the same address.
void ReplaceTopWindow(Widget *, void *opened) {
    GD_DismissWindow(GD_TopWindow());
    Window *next = GD_OpenWindow("Next");
    GD_Append(next, GD_MakeLabel("next"));
    *static_cast<Window **>(opened) = next;
}

void CountPress(Widget *, void *count) {
    ++*static_cast<int *>(count);
}

TEST_F(WindowLifetimeTest, AChangedHandlerClosesItsWindowWhenAnActionIsClickedDuringAnEdit) {
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "another window opened" : "closed only");
        HeapString text("abc");
        Window *opened = nullptr;
        int pressed = 0;
        CLOSE_WINDOWS_AT_END();
        Window *w = GD_OpenWindow("Name");
        GD_AnchorWindow(w, ANCHOR_LEFT, ANCHOR_TOP, 5, 3);
        TextBox *box = GD_MakeTextBox(&text.text, 12);
        if (reopen) {
            GD_Connect(box, "changed", ReplaceTopWindow, &opened);
        } else {
            GD_Connect(box, "changed", CloseTopWindow, nullptr);
        }
        GD_Append(w, box);
        WindowAction *action = GD_MakeAction('x', "Other");
        GD_Connect(action, "pressed", CountPress, &pressed);
        GD_PutAction(w, 0, action);
        Paint();
        const int ax = action->x + 1, ay = action->y;
        Press(KEY_ENTER);
        Type("d");
        ClickCell(ax, ay);
        EXPECT_EQ(text.str(), "abcd");
        // The window went with the edit, so the action was not pressed.
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(GD_TopWindow(), opened);
        Paint();
    }
}

int CloseAndDecline(Window *window, int, void *) {
    GD_DismissWindow(window);
    return 0;
}

int CloseAndDeclineClick(Window *window, int, int, int, void *) {
    GD_DismissWindow(window);
    return 0;
}

TEST_F(WindowLifetimeTest, AListenerClosesItsWindowButReportsTheInputAsNotHandled) {
    int pressed = 0;
    CLOSE_WINDOWS_AT_END();
    Window *below = GD_OpenWindow("Below");
    GD_Append(below, GD_MakeLabel("below"));
    WindowAction *below_action = GD_MakeAction('q', "Q");
    GD_Connect(below_action, "pressed", CountPress, &pressed);
    GD_PutAction(below, 1, below_action);
    // Keys, of which some the window's own widgets and actions would take.
    for (int key : {int{'q'}, KEY_ENTER, KEY_ESC, KEY_DOWN}) {
        SCOPED_TRACE(key);
        Window *w = GD_OpenWindow("Listening");
        GD_Append(w, GD_MakeButton("A button"));
        GD_HookWindowKeys(w, CloseAndDecline, nullptr);
        Paint();
        Press(key);
        EXPECT_EQ(GD_TopWindow(), below);
    }
    // Neither is the key handed to the window below.
    EXPECT_EQ(pressed, 0);

    Window *w = GD_OpenWindow("Listening to clicks");
    GD_Append(w, GD_MakeButton("A button"));
    GD_HookWindowClicks(w, CloseAndDeclineClick, nullptr);
    Paint();
    ClickCell(w->x, w->y);
    EXPECT_EQ(GD_TopWindow(), below);
}

TEST_F(WindowLifetimeTest, PuttingAnActionIntoItsOwnSlotKeepsIt) {
    int pressed = 0;
    CLOSE_WINDOWS_AT_END();
    Window *w = GD_OpenWindow("Actions");
    GD_Append(w, GD_MakeLabel("text"));
    WindowAction *action = GD_MakeAction('y', "Yes");
    GD_Connect(action, "pressed", CountPress, &pressed);
    GD_PutAction(w, 2, action);
    GD_PutAction(w, 2, action);
    ASSERT_EQ(w->action_slots[2], action);
    Paint();
    EXPECT_NE(gdtest::Row(action->y).find("Y=Yes"), std::string::npos) << GD_ScreenText();
    Press('y');
    EXPECT_EQ(pressed, 1);
}

} // namespace
