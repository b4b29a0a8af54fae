#include "gd_test_support.h"

#include "glyphdeck/gd_editing.h"

#include <cstdlib>
#include <string>
#include <vector>

using gdtest::Attrs;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class WindowTest : public NullToolkitTest {};

TEST_F(WindowTest, PlacementOfTheWorkedExamples) {
    Window *w = GD_OpenWindow(nullptr);
    GD_Append(w, GD_MakeLabel("0123456789"));
    GD_PlaceWindow(w);
    EXPECT_EQ(w->frame_w, 27);
    EXPECT_EQ(w->frame_h, 5);
    EXPECT_EQ(w->frame_x, 27);
    EXPECT_EQ(w->frame_y, 10);
    EXPECT_EQ(w->w, 23);
    EXPECT_EQ(w->y, 10); // the separator row lies on the frame's top row

    Window *titled = GD_OpenWindow("Title");
    GD_Append(titled, GD_MakeLabel("0123456789"));
    GD_PlaceWindow(titled);
    EXPECT_EQ(titled->frame_w, 27);
    EXPECT_EQ(titled->frame_h, 7);
    EXPECT_EQ(titled->frame_y, 9);
    EXPECT_EQ(titled->y, 11);

    for (Window *win : {w, titled}) {
        for (int slot = 0; slot < 3; ++slot) {
            GD_PutAction(win, slot, nullptr);
        }
        GD_PlaceWindow(win);
        EXPECT_EQ(win->frame_w, 14); // 10 + 2 + 2
    }
    EXPECT_EQ(w->frame_h, 3);
    EXPECT_EQ(titled->frame_h, 5);
}

TEST_F(WindowTest, AnchorsAndActionPositions) {
    Window *w = GD_OpenWindow(nullptr);
    GD_Append(w, GD_MakeLabel(std::string(30, 'x').c_str()));
    GD_PutAction(w, 1, GD_MakeAction('t', "Test"));
    GD_AnchorWindow(w, ANCHOR_RIGHT, ANCHOR_BOTTOM, 79, 23);
    GD_PlaceWindow(w);
    EXPECT_EQ(w->frame_w, 35); // the actions (11 + 8 + 14) are wider than the label
    EXPECT_EQ(w->frame_x, 79 - 35 + 1);
    EXPECT_EQ(w->frame_y + w->frame_h - 1, 23);
    WindowAction *left = w->action_slots[0];
    WindowAction *centre = w->action_slots[1];
    WindowAction *right = w->action_slots[2];
    EXPECT_EQ(left->x, w->frame_x + 1);
    EXPECT_EQ(right->x, w->frame_x + 35 - 1 - 14);
    EXPECT_EQ(centre->w, 8);
    EXPECT_EQ(centre->x, w->frame_x + 11 + (35 - 11 - 14 - 8) / 2);
    EXPECT_EQ(left->y, 23 - 1);
    GD_AnchorWindow(w, ANCHOR_LEFT, ANCHOR_TOP, 3, 4);
    GD_PlaceWindow(w);
    EXPECT_EQ(w->frame_x, 3);
    EXPECT_EQ(w->frame_y, 4);
    GD_AnchorWindow(w, 7, 9, 50, 50); // unknown anchors keep the position
    GD_PlaceWindow(w);
    EXPECT_EQ(w->frame_x, 3);
    EXPECT_EQ(w->frame_y, 4);
}

// Two stacked windows on a titled desktop, as text and attributes.
TEST_F(WindowTest, DesktopWithTwoStackedWindows) {
    GD_SetScreenTitle("Test desktop");
    Window *lower = GD_OpenWindow("Lower");
    GD_Append(lower, GD_MakeLabel("Hello"));
    GD_AnchorWindow(lower, ANCHOR_LEFT, ANCHOR_TOP, 2, 2);
    Window *upper = GD_OpenWindow(nullptr);
    GD_Append(upper, GD_MakeButton("OK"));
    GD_AnchorWindow(upper, ANCHOR_LEFT, ANCHOR_TOP, 10, 6);
    GD_SetHelpPage(upper, "help");
    GD_PaintDesktop();
    const std::vector<std::string> expected = {
        " Test desktop                                                           F1=Help ",
        "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒┌─────────────────────────┐▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒│          Lower          │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒├─────────────────────────┤▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒│ Hello                   │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒├───────┌─────────────────────────┐▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒│ ESC=Cl│ OK                      │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒└───────├─────────────────────────┤▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒▒▒▒▒▒▒▒▒│ ESC=Close  ENTER=Select │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
        "▒▒▒▒▒▒▒▒▒▒└─────────────────────────┘▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
    };
    const std::vector<std::string> screen = GD_ScreenLines();
    for (size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(screen[row], expected[row]) << "row " << row;
    }
    std::string shade;
    for (int i = 0; i < 80; ++i) {
        shade += "▒";
    }
    for (int row = 11; row < 24; ++row) {
        EXPECT_EQ(screen[row], shade) << "row " << row;
    }
    EXPECT_EQ(screen[24], std::string(80, ' '));

    // Title bar and help indicator.
    EXPECT_EQ(Attrs(0, 0, 3), "70 70 70");
    EXPECT_EQ(Attrs(71, 0, 9), "7F 7F 7F 70 70 70 70 70 70");
    // The lower window is inactive (black), the upper one active (blue).
    EXPECT_EQ(Attrs(2, 2, 2), "0B 0B");
    EXPECT_EQ(Attrs(5, 3, 2), "71 71"); // title bar: blue on grey
    EXPECT_EQ(Attrs(4, 5, 2), "0F 0F");
    EXPECT_EQ(Attrs(10, 6, 2), "1B 1B");
    EXPECT_EQ(Attrs(13, 7, 2), "7F 7F");       // the focused button: grey
    EXPECT_EQ(Attrs(34, 7, 2), "7F 1B");       // the focus bar spans the content width
    EXPECT_EQ(Attrs(12, 9, 4), "1A 1A 1A 1B"); // "ESC=": key name bright green, "=" cyan
    EXPECT_EQ(Attrs(16, 9, 2), "1F 1F");       // the label bright white
    EXPECT_EQ(Attrs(4, 7, 3), "0A 0A 0A");     // the same in the inactive window
    // Shadows: dark grey on black, under and right of each frame.
    EXPECT_EQ(Attrs(29, 3, 2), "08 08");
    EXPECT_EQ(Attrs(4, 9, 6), "08 08 08 08 08 08");
    EXPECT_EQ(Attrs(37, 7, 2), "08 08");
    EXPECT_EQ(Attrs(12, 11, 3), "08 08 08");
    EXPECT_EQ(Attrs(10, 11, 2), "17 17");

    // Without a help page on the top window the indicator goes.
    GD_SetHelpPage(upper, nullptr);
    GD_SetHelpPage(lower, "lower help");
    GD_PaintDesktop();
    EXPECT_EQ(Text(70, 0, 10), std::string(10, ' '));
    EXPECT_EQ(Attrs(72, 0, 2), "70 70");

    // Closing the upper window makes the lower one active, with its help.
    GD_DismissWindow(upper);
    GD_PaintDesktop();
    EXPECT_EQ(Attrs(2, 2, 2), "1B 1B");
    EXPECT_EQ(Text(71, 0, 9), " F1=Help ");
    EXPECT_EQ(lower->has_focus, 1);
}

TEST_F(WindowTest, HoverOnTheHelpIndicatorInvertsIt) {
    Window *w = GD_OpenWindow(nullptr);
    GD_SetHelpPage(w, "x");
    gdnull::MovePointerToCell(75, 0);
    GD_PaintDesktop();
    EXPECT_EQ(Attrs(71, 0, 9), "0F 0F 0F 07 07 07 07 07 07");
    gdnull::MovePointerToCell(70, 0);
    GD_PaintDesktop();
    EXPECT_EQ(Attrs(71, 0, 2), "7F 7F");
}

int closed_seen = 0;
std::string closed_label;
void OnClosed(Widget *w, void *data) {
    ++closed_seen;
    // The window is still complete while "closed" runs.
    closed_label = static_cast<Label *>(data)->content;
    EXPECT_EQ(static_cast<Window *>(w)->cells.size(), 3u);
}

TEST_F(WindowTest, EscapeReachesTheCloseActionAndClosedIsRaised) {
    Window *w = GD_OpenWindow(nullptr);
    Label *label = GD_MakeLabel("kept");
    GD_Append(w, label);
    closed_seen = 0;
    GD_Connect(w, "closed", OnClosed, label);
    GD_PaintDesktop();
    GD_NullQueueKey(KEY_ESC);
    GD_RouteInput();
    EXPECT_EQ(GD_TopWindow(), nullptr);
    EXPECT_EQ(closed_seen, 1);
    EXPECT_EQ(closed_label, "kept");
}

TEST_F(WindowTest, CloseBoxClosesTheTopWindow) {
    Window *lower = GD_OpenWindow(nullptr);
    GD_OpenWindow(nullptr);
    gdnull::QueueType(GD_EventType::Quit);
    GD_RouteInput();
    EXPECT_EQ(GD_TopWindow(), lower);
    EXPECT_EQ(GD_WindowCount(), 1);
}

int pressed = 0;
void CountPressed(Widget *, void *) {
    ++pressed;
}

TEST_F(WindowTest, EnterGoesToTheButtonNotToSelect) {
    Window *w = GD_OpenWindow(nullptr);
    Button *b = GD_MakeButton("B");
    GD_Append(w, b);
    pressed = 0;
    GD_Connect(b, "pressed", CountPressed, nullptr);
    int selected = 0;
    GD_Connect(
        w->action_slots[2], "pressed", [](Widget *, void *data) { ++*static_cast<int *>(data); },
        &selected);
    GD_PaintDesktop();
    GD_NullQueueKey(KEY_ENTER);
    GD_RouteInput();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(selected, 0);
    // A key nobody uses is left for the desktop.
    EXPECT_EQ(GD_WindowInput(w, 'q'), 0);
}

int focus_log = 0;
void FocusLog(Widget *w, int focused) {
    focus_log = focus_log * 10 + (focused ? 1 : 2);
    (void)w;
}
int FocusKey(Widget *w, int key) {
    if (key == KEY_ENTER) {
        GD_Raise(w, "pressed");
        focus_log = focus_log * 10 + 3;
        return 1;
    }
    return 0;
}
void UnitMeasure(Widget *w) {
    w->w = 4;
    w->h = 1;
}
void Nothing(Widget *) {}
const WidgetKind focus_kind = {GD_FocusAlways, UnitMeasure, Nothing, FocusKey,
                               Nothing,        nullptr,     nullptr, FocusLog};

TEST_F(WindowTest, ClickingSelectTakesFocusFirstThenActsAsEnter) {
    Window *w = GD_OpenWindow(nullptr);
    auto *field = new Widget;
    GD_WidgetSetup(field, &focus_kind);
    GD_Append(w, field);
    GD_PaintDesktop();
    ASSERT_EQ(field->has_focus, 1);
    focus_log = 0;
    WindowAction *select = w->action_slots[2];
    gdnull::ClickCell(select->x + 2, select->y);
    EXPECT_EQ(focus_log, 213); // lost, regained, then Enter
    // A click outside the content and the actions is left for the desktop.
    gdnull::MovePointerToCell(0, 24);
    EXPECT_EQ(GD_WindowInput(w, GD_CLICK_RIGHT), 0);
}

TEST_F(WindowTest, MessageBoxIsCutAndHasOneCentredClose) {
    const std::string text(300, 'm');
    Window *w = GD_ShowMessage("Note", "%s", text.c_str());
    EXPECT_EQ(w->action_slots[0], nullptr);
    EXPECT_EQ(w->action_slots[2], nullptr);
    ASSERT_NE(w->action_slots[1], nullptr);
    EXPECT_EQ(w->action_slots[1]->label, "Close");
    auto *label = static_cast<Label *>(w->cells.back());
    EXPECT_EQ(label->text_width, 255);
    Window *lines = GD_ShowMessage(nullptr, "one\n%s", "second");
    EXPECT_EQ(static_cast<Label *>(lines->cells.back())->line_count, 2);
    GD_NullQueueKey(KEY_ESC);
    GD_RouteInput();
    EXPECT_EQ(GD_TopWindow(), w);
}

TEST_F(WindowTest, ActionHotkeysIgnoreLetterCase) {
    Window *w = GD_OpenWindow(nullptr);
    WindowAction *test = GD_MakeAction('t', "Test");
    GD_PutAction(w, 1, test);
    pressed = 0;
    GD_Connect(test, "pressed", CountPressed, nullptr);
    GD_PaintDesktop();
    EXPECT_EQ(Text(test->x, test->y, test->w), " T=Test ");
    EXPECT_EQ(GD_WindowInput(w, 116), 1);
    EXPECT_EQ(GD_WindowInput(w, 84), 1);
    EXPECT_EQ(GD_WindowInput(w, 'u'), 0);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(GD_OfferClick(test, 0, 0, GD_CLICK_RIGHT), 0);
    EXPECT_EQ(pressed, 2);
}

TEST_F(WindowTest, AbortActionClosesToo) {
    Window *w = GD_OpenWindow(nullptr);
    GD_PutAction(w, 0, GD_MakeAbortAction(w));
    EXPECT_EQ(w->action_slots[0]->label, "Abort");
    GD_PaintDesktop();
    gdnull::ClickCell(w->action_slots[0]->x + 1, w->action_slots[0]->y);
    EXPECT_EQ(GD_TopWindow(), nullptr);
}

TEST_F(WindowTest, HookedListenersComeFirst) {
    Window *w = GD_OpenWindow(nullptr);
    int keys = 0, clicks = 0;
    GD_HookWindowKeys(
        w,
        [](Window *, int key, void *d) -> int {
            ++*static_cast<int *>(d);
            return key == KEY_ESC;
        },
        &keys);
    GD_HookWindowClicks(
        w,
        [](Window *, int, int, int, void *d) -> int {
            ++*static_cast<int *>(d);
            return 1;
        },
        &clicks);
    EXPECT_EQ(GD_WindowInput(w, KEY_ESC), 1);
    EXPECT_EQ(GD_TopWindow(), w); // the listener took Escape
    EXPECT_EQ(GD_WindowInput(w, GD_WHEEL_UP), 1);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks, 1);
    GD_HookWindowKeys(w, nullptr, nullptr);
    GD_HookWindowClicks(w, nullptr, nullptr);
}

void OpenAnother(Widget *, void *) {
    GD_OpenWindow("Another");
}

TEST_F(WindowTest, RunLoopEndsWhenTheLastWindowCloses) {
    Window *w = GD_OpenWindow(nullptr);
    GD_Append(w, GD_MakeCallbackButton("Open", OpenAnother, nullptr));
    GD_NullQueueKey(KEY_ENTER);            // opens a second window
    GD_NullQueueKey(KEY_ESC);              // closes it
    gdnull::QueueType(GD_EventType::Quit); // closes the first
    GD_RunLoop();
    EXPECT_EQ(GD_TopWindow(), nullptr);
}

void Leave(void *data) {
    ++*static_cast<int *>(data);
    GD_LeaveLoop();
}

TEST_F(WindowTest, LeaveLoopFromTheTicker) {
    GD_OpenWindow(nullptr);
    int ticks = 0;
    GD_SetTicker(Leave, &ticks, 1);
    GD_RunLoop();
    EXPECT_EQ(ticks, 1);
    EXPECT_NE(GD_TopWindow(), nullptr);
}

TEST_F(WindowTest, OpeningBeyondTheStackLimitIsRefused) {
    for (int i = 0; i < GD_MAX_WINDOWS; ++i) {
        GD_OpenWindow(nullptr);
    }
    Window *extra = GD_OpenWindow("extra");
    EXPECT_EQ(GD_WindowCount(), GD_MAX_WINDOWS);
    EXPECT_NE(GD_TopWindow(), extra);
    GD_DismissWindow(extra);
}

TEST_F(WindowTest, MainLoopRedrawsBlinkingCellsEveryQuarterSecond) {
    Window *w = GD_OpenWindow(nullptr);
    Label *blinking = GD_MakeLabel("blink");
    GD_Append(w, blinking);
    // A background value of 8 is black with the blink flag.
    GD_SetLabelInk(blinking, PAL_YELLOW);
    blinking->paper = PAL_BLACK + 8;
    gdnull::UseQuittingClock();
    GD_NullReset();
    GD_RunLoop(); // ends with the close request at 2 s
    EXPECT_EQ(GD_TopWindow(), nullptr);
    // The loop woke for the blinking cells (nothing else could end its
    // waits) and presented them again each time it saw a new phase: at
    // most once per 250 ms, and several times in two seconds even though
    // every reading of this clock costs 50 ms.
    const int phases = gdtest::BlinkPhasesPresented();
    EXPECT_GE(phases, 3);
    EXPECT_LE(phases, 9);
}

} // namespace

namespace {

// The focus every present carries down to the back end, as the null back
// end records it.
class FocusPlaceTest : public gdtest::NullToolkitTest {
  protected:
    static const NullPresent &LastPresent() { return GD_NullPresents().back(); }
    static void PressKey(int code) {
        GD_NullQueueKey(code);
        GD_RouteInput();
        GD_PaintDesktop();
    }
};

void ExpectCursor(const NullPresent &p, int x, int y) {
    EXPECT_EQ(p.cursor_x, x);
    EXPECT_EQ(p.cursor_y, y);
    EXPECT_EQ(p.focus_row, y);
}

TEST_F(FocusPlaceTest, TheCursorRestsOnTheFocusedWidgetOfTheTopWindow) {
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), -1, -1); // no window, no focus

    Window *w = GD_OpenWindow("Menu");
    GD_Append(w, GD_MakeLabel("Choose one:"));
    Button *first = GD_MakeButton("First");
    Button *second = GD_MakeButton("Second");
    GD_AppendAll(w, first, second);
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), first->x, first->y);
    PressKey(KEY_DOWN);
    ExpectCursor(LastPresent(), second->x, second->y);

    // A window opened above takes the cursor; closing it gives it back.
    Window *above = GD_OpenWindow("Above");
    Button *other = GD_MakeButton("Other");
    GD_Append(above, other);
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), other->x, other->y);
    EXPECT_NE(other->y, second->y);
    GD_DismissWindow(above);
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), second->x, second->y);

    // A present with nothing painted anew keeps the cursor where it was.
    GD_PresentDesktop();
    ExpectCursor(LastPresent(), second->x, second->y);
}

TEST_F(FocusPlaceTest, AnInputBoxBeingEditedPutsTheCursorOnItsCaret) {
    char *name = nullptr;
    Window *w = GD_OpenWindow("Name");
    TextBox *box = GD_MakeTextBox(&name, 8);
    GD_Append(w, box);
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), box->x, box->y); // not editing: its first cell
    PressKey(KEY_ENTER);
    ExpectCursor(LastPresent(), box->x, box->y);
    for (const int c : {'a', 'b', 'c'}) {
        PressKey(c);
    }
    ExpectCursor(LastPresent(), box->x + 3, box->y);
    // At the box's limit of 8 characters the caret stays after the last.
    for (int i = 0; i < 10; ++i) {
        PressKey('x');
    }
    ExpectCursor(LastPresent(), box->x + 8, box->y);
    PressKey(KEY_ENTER);
    ExpectCursor(LastPresent(), box->x, box->y);
    GD_DismissWindow(w);
    std::free(name);
}

TEST_F(FocusPlaceTest, AWidgetScrolledOutOfViewLeavesTheCursorOnItsPane) {
    Window *w = GD_OpenWindow("List");
    Table *list = GD_MakeTable(1);
    std::vector<Button *> buttons;
    for (int i = 0; i < 12; ++i) {
        buttons.push_back(GD_MakeButton(("Item " + std::to_string(i)).c_str()));
        GD_Append(list, buttons.back());
    }
    ScrollPane *pane = GD_MakeScrollPane(20, 4, list);
    GD_Append(w, pane);
    GD_PaintDesktop();
    ExpectCursor(LastPresent(), buttons[0]->x, buttons[0]->y);
    for (int i = 0; i < 6; ++i) {
        PressKey(KEY_DOWN);
    }
    // The pane follows the focus, and so does the cursor.
    ExpectCursor(LastPresent(), buttons[6]->x, buttons[6]->y);
    EXPECT_GE(buttons[6]->y, pane->y);
    EXPECT_LT(buttons[6]->y, pane->y + 4);
    // The wheel scrolls the focused item out of view: the cursor stays in
    // the pane, on its first cell, and not on a cell the item is not drawn on.
    for (int i = 0; i < 2; ++i) {
        GD_NullQueueClick(GD_WHEEL_UP, pane->x + 1, pane->y + 1);
        GD_RouteInput();
    }
    GD_PaintDesktop();
    ASSERT_GE(buttons[6]->y, pane->y + 4);
    ExpectCursor(LastPresent(), pane->x, pane->y);
    GD_DismissWindow(w);
}

} // namespace
