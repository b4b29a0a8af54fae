#include "gd_editing_support.h"

#include <cfloat>
#include <climits>
#include <cmath>

using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdnull::Type;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class SpinnerTest : public NullToolkitTest {
  protected:
    Window *window = nullptr;
    Spinner *Show(Spinner *s) {
        window = OpenBareWindow(10, 5);
        GD_Append(window, s);
        GD_Append(window, GD_MakeButton("Next"));
        Paint();
        return s;
    }
};

TEST_F(SpinnerTest, IntegerStepsAndClampsAtTheBounds) {
    int32_t value = 15;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeIntSpinner(&value, 0, 15));
    EXPECT_EQ(GD_SpinNumberWidth(s), 2);
    EXPECT_EQ(s->w, 7);
    EXPECT_EQ(Text(10, 5, 7), "←  15 →");
    Press(KEY_RIGHT);
    EXPECT_EQ(value, 15);
    Press(KEY_LEFT);
    EXPECT_EQ(value, 14);
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "←  14 →");
    value = 0;
    Press(KEY_LEFT);
    EXPECT_EQ(value, 0);
    // Up and Down are not used: the table moves on.
    Press(KEY_DOWN);
    EXPECT_EQ(s->has_focus, 0);
}

TEST_F(SpinnerTest, FloatFormatAndStep) {
    float value = 2.0f;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeFloatSpinner(&value, 1.0f, 5.0f));
    EXPECT_EQ(GD_SpinNumberWidth(s), 3);
    EXPECT_EQ(s->w, 8);
    EXPECT_EQ(Text(10, 5, 8), "←  2.0 →");
    Press(KEY_RIGHT);
    EXPECT_EQ(value, 2.1f);
    Paint();
    EXPECT_EQ(Text(10, 5, 8), "←  2.1 →");
    value = 4.95f;
    Press(KEY_RIGHT);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(SpinnerTest, NumberWidthOfTheWiderBound) {
    int32_t i = 0;
    float f = 0;
    CLOSE_WINDOWS_AT_END();
    const struct {
        Spinner *spinner;
        int width;
    } cases[] = {
        {GD_MakeIntSpinner(&i, -100, 5), 4},
        {GD_MakeIntSpinner(&i, INT32_MIN, 0), 11},
        {GD_MakeFloatSpinner(&f, -12.5f, 3.0f), 5},
        {GD_MakeFloatSpinner(&f, 0.0f, 100.0f), 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GD_SpinNumberWidth(c.spinner), c.width);
        GD_Dispose(c.spinner);
    }
}

TEST_F(SpinnerTest, TypedNumbersAreClampedAndLimitedToTheWidth) {
    const struct {
        const char *typed;
        int32_t stored;
    } cases[] = {
        {"99", 15},
        {"7", 7},
        {"-3", 0},
        {"1234", 12},
        {"1.9", 1},
        {"x4", 4},
        // No number typed: the value stays.
        {"", 5},
        {"-", 5},
        {".", 5},
        {"-.", 5},
    };
    int32_t value = 5;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeIntSpinner(&value, 0, 15));
    for (const auto &c : cases) {
        value = 5;
        Press(KEY_ENTER);
        EXPECT_EQ(s->editing, 1);
        Type(c.typed);
        Press(KEY_ENTER);
        EXPECT_EQ(value, c.stored) << c.typed;
        EXPECT_EQ(s->editing, 0);
    }
}

TEST_F(SpinnerTest, EditShowsTheTypedTextEscapeAndBackspace) {
    float value = 3.0f;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeFloatSpinner(&value, 1.0f, 5.0f));
    Press(KEY_ENTER);
    Paint();
    EXPECT_EQ(Text(10, 5, 8), "←      →");
    EXPECT_EQ(GD_CellAttribute(12, 5) >> 4, PAL_BLACK);
    Type("4.56");
    Press(KEY_BKSP);
    Paint();
    EXPECT_EQ(Text(10, 5, 8), "←   4. →");
    // The arrows are not used while editing.
    EXPECT_EQ(GD_OfferKey(s, KEY_LEFT), 0);
    Type("2");
    Press(KEY_ENTER);
    EXPECT_EQ(value, 4.2f);
    Press(KEY_ENTER);
    Type("1");
    Press(KEY_ESC);
    EXPECT_EQ(value, 4.2f);
    Paint();
    EXPECT_EQ(Text(10, 5, 8), "←  4.2 →");
}

TEST_F(SpinnerTest, ClicksOnTheArrowColumns) {
    float value = 3.0f;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeFloatSpinner(&value, 1.0f, 5.0f));
    ASSERT_EQ(s->w, 8);
    const struct {
        int column;
        float after;
    } cases[] = {{0, 2.9f}, {1, 2.8f}, {2, 2.8f}, {5, 2.8f}, {6, 2.9f}, {7, 3.0f}};
    for (const auto &c : cases) {
        ClickCell(10 + c.column, 5, c.column == 7 ? GD_CLICK_RIGHT : GD_CLICK_LEFT);
        Paint();
        EXPECT_FLOAT_EQ(value, c.after) << c.column;
    }
}

TEST_F(SpinnerTest, AnyFocusChangeCommitsTheTypedOrShownNumber) {
    int32_t value = 4;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeIntSpinner(&value, 0, 15));
    Press(KEY_ENTER);
    Type("9");
    Press(KEY_DOWN);
    EXPECT_EQ(s->has_focus, 0);
    EXPECT_EQ(s->editing, 0);
    EXPECT_EQ(value, 9);
    // Enter and then away without typing keeps the value, in both kinds.
    GD_FocusWidget(window, s);
    Press(KEY_ENTER);
    Press(KEY_DOWN);
    EXPECT_EQ(s->editing, 0);
    EXPECT_EQ(value, 9);
    // Outside an edit a focus change re-reads the shown number: a float is
    // rounded to its decimals.
    float f = 2.04f;
    CLOSE_WINDOWS_AT_END();
    Spinner *fs = GD_MakeFloatSpinner(&f, 1.0f, 5.0f);
    GD_Append(window, fs);
    Paint();
    GD_FocusWidget(window, fs);
    EXPECT_EQ(f, 2.0f);
    Press(KEY_ENTER);
    Type("-");
    Press(KEY_UP);
    EXPECT_EQ(f, 2.0f);
}

TEST_F(SpinnerTest, FocusBeforeTheFirstDrawingStoresNothing) {
    int32_t value = 9;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = GD_MakeIntSpinner(&value, 3, 15);
    GD_SetFocusFlag(s, 1);
    GD_SetFocusFlag(s, 0);
    EXPECT_EQ(value, 9);
    GD_Dispose(s);
}

TEST_F(SpinnerTest, ValueOutsideTheRangeRunsOverTheRightArrow) {
    int32_t value = 1234567;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeIntSpinner(&value, 0, 15));
    ASSERT_EQ(s->w, 7);
    EXPECT_EQ(Text(10, 5, 8), "← 12345 ");
    value = 1234;
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "← 1234 ");
    value = -5;
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "←  -5 →");
    // The next step clamps.
    Press(KEY_RIGHT);
    EXPECT_EQ(value, 0);
    value = INT32_MIN;
    Press(KEY_LEFT);
    EXPECT_EQ(value, 0);
    value = INT32_MAX;
    Press(KEY_RIGHT);
    EXPECT_EQ(value, 15);
}

// Several keys in one batch, before any redraw: the focus change that ends
// the batch must not go back to the value of the last draw.
TEST_F(SpinnerTest, StepsBeforeTheNextDrawSurviveAFocusChange) {
    int32_t value = 8;
    float f = 2.0f;
    CLOSE_WINDOWS_AT_END();
    Spinner *s = Show(GD_MakeIntSpinner(&value, 0, 15));
    for (int key : {KEY_RIGHT, KEY_RIGHT, KEY_DOWN}) {
        GD_NullQueueKey(key);
    }
    GD_RouteInput();
    EXPECT_EQ(s->has_focus, 0);
    EXPECT_EQ(value, 10);
    // And back up, with a click on the left arrow first.
    GD_NullQueueKey(KEY_UP);
    GD_RouteInput();
    ClickCell(10, 5);
    GD_NullQueueKey(KEY_LEFT);
    GD_NullQueueKey(KEY_DOWN);
    GD_RouteInput();
    EXPECT_EQ(value, 8);

    GD_DismissWindow(window);
    Spinner *fs = Show(GD_MakeFloatSpinner(&f, 1.0f, 5.0f));
    for (int key : {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN}) {
        GD_NullQueueKey(key);
    }
    GD_RouteInput();
    EXPECT_EQ(fs->has_focus, 0);
    EXPECT_FLOAT_EQ(f, 2.3f);
}

// A focus change outside an edit reads back the shown value, from the
// variable as it is at that moment; values that cannot be shown whole stay.
TEST_F(SpinnerTest, FocusChangesKeepWhatCannotBeShownWhole) {
    struct Case {
        float before;
        float after;
    };
    const Case cases[] = {
        {2.06f, 2.1f},                        // rounded to the shown decimals
        {FLT_MAX, FLT_MAX},                   // its text is longer than the buffer
        {-FLT_MAX, -FLT_MAX}, {1e22f, 1e22f}, // 24 characters and more
        {99999.0f, 99999.0f},                 // fits: read back as it is (the range is wide)
        {INFINITY, INFINITY},                 // "inf" reads back as itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        float f = 0.0f;
        CLOSE_WINDOWS_AT_END();
        Spinner *fs = Show(GD_MakeFloatSpinner(&f, -INFINITY, INFINITY));
        f = c.before;
        GD_FocusWidget(window, window->cells[1]);
        EXPECT_EQ(fs->has_focus, 0);
        EXPECT_FLOAT_EQ(f, c.after);
        GD_DismissWindow(window);
    }
    float f = NAN;
    CLOSE_WINDOWS_AT_END();
    Spinner *fs = Show(GD_MakeFloatSpinner(&f, 1.0f, 5.0f));
    GD_NullQueueKey(KEY_DOWN);
    GD_RouteInput();
    EXPECT_EQ(fs->has_focus, 0);
    EXPECT_TRUE(std::isnan(f));
    GD_NullQueueKey(KEY_UP);
    GD_RouteInput();
    EXPECT_TRUE(std::isnan(f));
    // An arrow on a value that is not a number starts from the minimum.
    Press(KEY_RIGHT);
    EXPECT_EQ(f, 1.0f);
    f = NAN;
    Press(KEY_LEFT);
    EXPECT_EQ(f, 1.0f);
}

} // namespace
