/*
 * Exercises what widgets have in common: named callbacks, focus changes, pointer hits, button
 * colours and the fields of a fresh widget. The callback tests share one trace string, which each
 * clears before it raises anything and then compares with the expected order of letters. The
 * pointer and colour tests paint the desktop before they read a widget's x and y.
 */
#include "gd_test_support.h"

#include <string>

using gdtest::NullToolkitTest;

namespace {

class WidgetTest : public NullToolkitTest {};

std::string trace;

// data must point to a terminated string. It is only read, so callers may cast away the const of a
// literal.
void Note(Widget *, void *data) {
    trace += static_cast<const char *>(data);
}

TEST_F(WidgetTest, CallbacksRunInConnectionOrderAndNamesAreExact) {
    Button *b = GD_MakeButton("Go");
    trace.clear();
    GD_Connect(b, "pressed", Note, const_cast<char *>("1"));
    // Differs from "pressed" only in its capital letter, so an X in the trace would mean that
    // names were matched loosely.
    GD_Connect(b, "Pressed", Note, const_cast<char *>("X"));
    GD_Connect(b, "pressed", Note, const_cast<char *>("2"));
    GD_Connect(b, "changed", Note, const_cast<char *>("C"));
    GD_Raise(b, "pressed");
    EXPECT_EQ(trace, "12");
    GD_Dispose(b);
}

void ConnectMore(Widget *w, void *) {
    trace += "a";
    // The trace is "a" (size 1) on the first call, so Note is connected once. A later call would
    // find a longer trace and add nothing.
    if (trace.size() < 2) {
        GD_Connect(w, "pressed", Note, const_cast<char *>("b"));
    }
}

TEST_F(WidgetTest, ConnectionMadeDuringAnEmissionRunsInIt) {
    Button *b = GD_MakeButton("Go");
    trace.clear();
    GD_Connect(b, "pressed", ConnectMore, nullptr);
    GD_Raise(b, "pressed");
    EXPECT_EQ(trace, "ab");
    GD_Dispose(b);
}

void DisposeIt(Widget *w, void *) {
    trace += "d";
    GD_Dispose(w);
}

TEST_F(WidgetTest, CallbackMayDestroyTheWidgetThatRaised) {
    Button *b = GD_MakeButton("Go");
    trace.clear();
    GD_Connect(b, "pressed", DisposeIt, nullptr);
    // Connected after DisposeIt, so the trace would read "d!" if the emission went on past the
    // disposal.
    GD_Connect(b, "pressed", Note, const_cast<char *>("!"));
    GD_Raise(b, "pressed"); // the sanitizers catch any use after the free
    // Once the widget is gone, its remaining callbacks are not called.
    EXPECT_EQ(trace, "d");
}

int focus_calls = 0;
void CountFocus(Widget *, int) {
    ++focus_calls;
}
void NoMeasure(Widget *w) {
    w->w = w->h = 1;
}
void NoDraw(Widget *) {}
void NoDestroy(Widget *) {}
const WidgetKind counting_kind = {GD_FocusAlways, NoMeasure, NoDraw,  nullptr,
                                  NoDestroy,      nullptr,   nullptr, CountFocus};

TEST_F(WidgetTest, FocusCallbackRunsOnlyOnARealChange) {
    auto *w = new Widget;
    GD_WidgetSetup(w, &counting_kind);
    focus_calls = 0;
    GD_SetFocusFlag(w, 1);
    // Repeats the state already set, so the count stays at 1 until the flag drops to 0.
    GD_SetFocusFlag(w, 1);
    EXPECT_EQ(focus_calls, 1);
    GD_SetFocusFlag(w, 0);
    EXPECT_EQ(focus_calls, 2);
    GD_SetFocusFlag(nullptr, 1);
    EXPECT_EQ(GD_OfferKey(w, 'a'), 0); // empty slots answer 0
    EXPECT_EQ(GD_OfferClick(w, 0, 0, GD_CLICK_LEFT), 0);
    GD_Arrange(w);
    GD_Dispose(w);
}

TEST_F(WidgetTest, PointerOverCountsOnlyInTheTopWindow) {
    Window *lower = GD_OpenWindow("Lower");
    Button *under = GD_MakeButton("Under");
    GD_Append(lower, under);
    GD_PaintDesktop();
    gdnull::MovePointerToCell(under->x, under->y);
    EXPECT_EQ(GD_PointerOver(under), 1);
    Window *upper = GD_OpenWindow(nullptr);
    // Row 20 lies below the button, so it stops counting because another window is on top, not
    // because it is covered.
    GD_AnchorWindow(upper, ANCHOR_LEFT, ANCHOR_TOP, 0, 20);
    EXPECT_EQ(GD_PointerOver(under), 0);
    EXPECT_EQ(GD_PointerOver(nullptr), 0);
    GD_DismissWindow(upper);
    EXPECT_EQ(GD_PointerOver(under), 1);
    Button *loose = GD_MakeButton("Loose");
    GD_Dispose(loose);
}

TEST_F(WidgetTest, FocusedButtonUnderThePointerIsGrey) {
    Window *w = GD_OpenWindow(nullptr);
    Button *first = GD_MakeButton("First");
    Button *second = GD_MakeButton("Second");
    GD_AppendAll(w, first, second, nullptr);
    GD_PaintDesktop();
    gdnull::MovePointerToCell(first->x, first->y);
    GD_PaintDesktop();
    // The high four bits of an attribute are the background: 0x7F >> 4 gives 7.
    EXPECT_EQ(GD_CellAttribute(first->x, first->y) >> 4, PAL_GREY);
    gdnull::MovePointerToCell(second->x, second->y);
    GD_PaintDesktop();
    // Hovering does not move the focus: the second button turns cyan while the first keeps its
    // grey.
    EXPECT_EQ(GD_CellAttribute(second->x, second->y) >> 4, PAL_CYAN);
    EXPECT_EQ(GD_CellAttribute(first->x, first->y) >> 4, PAL_GREY);
    gdnull::MovePointerToCell(0, 24);
    GD_PaintDesktop();
    EXPECT_EQ(GD_CellAttribute(second->x, second->y) >> 4, PAL_BLUE);
}

TEST_F(WidgetTest, AlignmentIsStored) {
    Label *l = GD_MakeLabel("x");
    GD_AlignWidget(l, ALIGN_RIGHT);
    EXPECT_EQ(l->halign, ALIGN_RIGHT);
    EXPECT_EQ(l->shown, 1);
    EXPECT_EQ(l->parent, nullptr);
    GD_Dispose(l);
}

} // namespace
