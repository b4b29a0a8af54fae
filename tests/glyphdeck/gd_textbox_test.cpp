/*
 * Drives the toolkit's text and number boxes on the null back end and checks what they store, what
 * they paint and how often they raise "changed". Most tests open a bare window at cell (10, 5)
 * through Show, send keys with Press and Type, and read the row back with Text. Enter starts an
 * edit in the box's own buffer; a second Enter or the loss of focus writes it to the bound
 * variable, and Escape drops it. The variable is handed over by address, so it has to live as long
 * as the box.
 */
#include "gd_editing_support.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

using gdedit::CountRaise;
using gdedit::HeapString;
using gdedit::OpenBareWindow;
using gdedit::Paint;
using gdnull::ClickCell;
using gdnull::Press;
using gdnull::Type;
using gdtest::NullToolkitTest;
using gdtest::Text;

namespace {

class TextBoxTest : public NullToolkitTest {
  protected:
    // Handed to CountRaise by address. A test that runs several cases in one body has to set it
    // back to 0 itself, since the fixture is made once per test.
    int changes = 0;
    Window *window = nullptr;

    // Returns the box with its own type, so a test can make and show it in one line. The box is
    // the window's only widget, so the keys pressed next reach it without a step that moves the
    // focus.
    template <typename Box> Box *Show(Box *box) {
        GD_Connect(box, "changed", CountRaise, &changes);
        window = OpenBareWindow(10, 5);
        GD_Append(window, box);
        Paint();
        return box;
    }
};

TEST_F(TextBoxTest, IntegerBoxEditStoresTheParsedNumber) {
    int32_t value = 42;
    CLOSE_WINDOWS_AT_END();
    TextBox *box = Show(GD_MakeIntBox(&value, 6));
    EXPECT_EQ(Text(10, 5, 7), "42     ");
    Press(KEY_ENTER);
    Paint();
    // A number edit starts from an empty field, not from the stored 42; the underscore is the
    // cursor.
    EXPECT_EQ(Text(10, 5, 7), "_      ");
    // The cursor blinks on black; the field is black while editing.
    EXPECT_EQ(GD_CellAttribute(10, 5) >> 4, PAL_BLACK + 8);
    EXPECT_EQ(GD_CellAttribute(11, 5) >> 4, PAL_BLACK);
    // The x is taken as text and falls away only when Enter parses the buffer: "7x" gives 7.
    Type("7x");
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "7x_    ");
    Press(KEY_ENTER);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->editing, 0);
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "7      ");
    // Escape discards.
    Press(KEY_ENTER);
    // The stored 7 is replaced only at Enter, so Escape has nothing to restore and raises no
    // "changed".
    Type("99");
    Press(KEY_ESC);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(changes, 1);
    Paint();
    EXPECT_EQ(Text(10, 5, 7), "7      ");
}

TEST_F(TextBoxTest, IntegerParsingAsTheStandardAtoiWithoutOverflow) {
    // Parsing skips leading blanks, takes one sign and stops at the first character that is no
    // digit, so "  -12ab" gives -12 and "x5" gives 0. A number out of range ends at the nearer
    // limit: 99999999999999 is stored as INT32_MAX.
    const struct {
        const char *typed;
        int32_t stored;
    } cases[] = {
        {"", 0},
        {"  -12ab", -12},
        {"+8", 8},
        {"x5", 0},
        {"2147483647", INT32_MAX},
        {"99999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999", INT32_MIN},
        {"1.9", 1},
    };
    int32_t value = 42;
    CLOSE_WINDOWS_AT_END();
    // The longest typed text has 15 characters, so a size of 20 cuts none of them and the parser
    // alone decides the result.
    Show(GD_MakeIntBox(&value, 20));
    for (const auto &c : cases) {
        // Every edit begins empty, so the number stored by the case before does not mix with the
        // typed text. The first case types nothing and still replaces 42 by 0.
        Press(KEY_ENTER);
        Type(c.typed);
        Press(KEY_ENTER);
        EXPECT_EQ(value, c.stored) << c.typed;
    }
}

TEST_F(TextBoxTest, StringEditContinuesTheStoredText) {
    HeapString text("abc");
    CLOSE_WINDOWS_AT_END();
    Show(GD_MakeTextBox(&text.text, 10));
    // Unlike a number box, a text box starts its edit with the stored text and the cursor behind
    // it, so Backspace takes the c and the d follows "ab".
    Press(KEY_ENTER);
    Press(KEY_BKSP);
    Type("d");
    Paint();
    EXPECT_EQ(Text(10, 5, 11), "abd_       ");
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), "abd");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextBoxTest, BackspaceRemovesWholeMultiByteCharacters) {
    HeapString text;
    CLOSE_WINDOWS_AT_END();
    Show(GD_MakeTextBox(&text.text, 10));
    Press(KEY_ENTER);
    Type("a\xC3\xA9\xE2\x96\x91"); // a é ░
    Paint();
    // Four columns hold three characters and the cursor, although the characters take 1 + 2 + 3 =
    // 6 bytes.
    EXPECT_EQ(Text(10, 5, 4), "aé░_");
    Press(KEY_BKSP);
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), "a\xC3\xA9");
    Press(KEY_ENTER);
    // Two characters are left, so the last two presses meet an empty buffer and must leave it
    // alone.
    for (int i = 0; i < 4; ++i) {
        Press(KEY_BKSP);
    }
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), "");
}

TEST_F(TextBoxTest, SizeLimitCountsCharactersNotBytes) {
    for (int32_t size : {-3, 0, 1, 3}) {
        HeapString text;
        CLOSE_WINDOWS_AT_END();
        TextBox *box = Show(GD_MakeTextBox(&text.text, size));
        const int32_t limit = size < 0 ? 0 : size;
        // A UTF-8 character takes up to four bytes, and one more byte holds the ending zero: size
        // 3 gives 3 * 4 + 1 = 13.
        EXPECT_EQ(box->buffer_len, limit * 4 + 1);
        Press(KEY_ENTER);
        Type("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93xy"); // ░▒▓xy
        Press(KEY_ENTER);
        EXPECT_EQ(UTF8_Count(text.text), limit) << size;
        // Each shade character is three bytes long, so a limit of 1 keeps the first 3 bytes. The x
        // and y come fourth and fifth and fit in no case.
        EXPECT_EQ(std::string(text.text), std::string("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93")
                                              .substr(0, static_cast<size_t>(limit) * 3));
        // The window goes before this pass's text does, because the box still holds the address of
        // that text.
        gdtest::CloseAllWindows();
    }
}

// A byte limit below the box's room: a character that would cross it is
// refused whole, so what is stored is never cut inside a character; a limit
// above the room leaves the box as it was.
TEST_F(TextBoxTest, ByteLimitRefusesWholeCharactersBeyondIt) {
    struct Case {
        int32_t size, max_bytes;
        const char *typed, *stored;
    };
    // In the third case a and ░ fill 1 + 3 = 4 bytes, so the b is refused. In the fourth the size
    // of 3 characters is the tighter limit, and a limit of 0 bytes lets nothing in.
    const Case cases[] = {
        {10, 5, "abcdefgh", "abcde"},
        {10, 5, "\xE2\x96\x91\xE2\x96\x92", "\xE2\x96\x91"}, // the second ░ would end at byte 6
        {10, 4,
         "a\xE2\x96\x91"
         "bc",
         "a\xE2\x96\x91"},
        {3, 100, "abcdef", "abc"},
        {3, 0, "abc", ""},
    };
    for (const Case &c : cases) {
        HeapString text;
        CLOSE_WINDOWS_AT_END();
        TextBox *box = GD_MakeTextBox(&text.text, c.size);
        // Set before the first edit, so every typed character is measured against it.
        GD_LimitTextBoxBytes(box, c.max_bytes);
        Show(box);
        Press(SDLK_RETURN);
        Type(c.typed);
        Press(SDLK_RETURN);
        // A std::string must not be built from a null pointer, so a null text is compared as an
        // empty one.
        EXPECT_EQ(std::string(text.text != nullptr ? text.text : ""), c.stored)
            << c.size << " " << c.max_bytes << " " << c.typed;
        gdtest::CloseAllWindows();
    }
}

// Texts from a file or the environment that the box cannot hold whole or
// cannot show (longer than its size, bytes that are not UTF-8) stay as they
// are through an edit that changes nothing; an edit works on what is shown.
TEST_F(TextBoxTest, TextsItCannotHoldOrShowStayUnlessEdited) {
    struct Case {
        const char *stored;
        int size;
        const char *shown;     // the box's 5 columns
        std::vector<int> edit; // keys between the two Enters
        const char *after;
    };
    // A byte that is not UTF-8 shows as one question mark and counts as one character: Backspace
    // on "ab\xC3" removes just the cut byte. Once a key changes the buffer, the part that did not
    // fit is lost: "abcdefé" at size 3 becomes "ab" after one Backspace.
    const Case cases[] = {
        {"abcdef\xC3\xA9", 3, "abc ", {}, "abcdef\xC3\xA9"},
        {"abcdef\xC3\xA9", 3, "abc ", {KEY_BKSP}, "ab"},
        {"abcdef\xC3\xA9", 3, "abc ", {KEY_BKSP, 'x'}, "abx"},
        // Latin-1 "café", "Mühle", a lone continuation byte, a cut sequence.
        {"caf\xE9", 4, "caf? ", {}, "caf\xE9"},
        {"M\xFChle", 4, "M?hl ", {}, "M\xFChle"},
        {"a\xA9"
         "b",
         4,
         "a?b  ",
         {'c'},
         "a\xA9"
         "bc"},
        {"ab\xC3", 4, "ab?  ", {KEY_BKSP}, "ab"},
        {"\xE9\xE9\xE9", 4, "???  ", {KEY_BKSP, 'z'}, "\xE9\xE9z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        HeapString text(c.stored);
        changes = 0;
        CLOSE_WINDOWS_AT_END();
        TextBox *box = Show(GD_MakeTextBox(&text.text, c.size));
        // Compares only as many columns as the case names; the shown texts are plain ASCII, so
        // bytes and columns agree.
        EXPECT_EQ(Text(10, 5, 5).substr(0, std::string(c.shown).size()), c.shown);
        Press(KEY_ENTER);
        for (int key : c.edit) {
            if (key < 128 && key != KEY_BKSP) {
                Type(std::string(1, static_cast<char>(key)).c_str());
            } else {
                Press(key);
            }
        }
        Press(KEY_ENTER);
        EXPECT_EQ(text.str(), c.after);
        // Ending an edit with Enter raises "changed" once, also when no key came between.
        EXPECT_EQ(changes, 1);
        // Shown the same way again after the edit.
        Paint();
        EXPECT_EQ(box->editing, 0);
        GD_DismissWindow(window);
    }
}

TEST_F(TextBoxTest, EmptyTextPointer) {
    HeapString text;
    CLOSE_WINDOWS_AT_END();
    Show(GD_MakeTextBox(&text.text, 5));
    EXPECT_EQ(Text(10, 5, 6), "      ");
    Press(KEY_ENTER);
    Press(KEY_ENTER);
    // The edit puts an allocated empty string where the null pointer was, and this counts as a
    // change.
    ASSERT_NE(text.text, nullptr);
    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextBoxTest, DeleteOutsideAnEditEmptiesTheTextAndTravelsOn) {
    HeapString text("keep");
    CLOSE_WINDOWS_AT_END();
    int32_t number = 5;
    CLOSE_WINDOWS_AT_END();
    TextBox *box = GD_MakeTextBox(&text.text, 8);
    TextBox *intbox = GD_MakeIntBox(&number, 8);
    GD_Connect(box, "changed", CountRaise, &changes);
    // A result of 0 means the key was not used, so it can travel on, although the box has already
    // emptied its text.
    EXPECT_EQ(GD_OfferKey(box, KEY_DEL), 0);
    EXPECT_EQ(text.str(), "");
    // The variable owns its heap text, so the old one is freed before another takes its place.
    free(text.text);
    text.text = gdedit::HeapText("again");
    EXPECT_EQ(GD_OfferKey(box, KEY_BKSP), 0);
    EXPECT_EQ(text.str(), "");
    // A number box leaves its value alone under the same key.
    EXPECT_EQ(GD_OfferKey(intbox, KEY_DEL), 0);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(GD_OfferKey(box, KEY_TAB), 0);
    // Neither box was appended to a window, so the test has to dispose of them itself.
    GD_Dispose(box);
    GD_Dispose(intbox);
}

TEST_F(TextBoxTest, AcceptsPrintableAsciiAndTheScreensGlyphsOnly) {
    HeapString text;
    CLOSE_WINDOWS_AT_END();
    // The largest size, so that no character is refused for want of room.
    TextBox *box = Show(GD_MakeTextBox(&text.text, GD_MAX_TEXTBOX_SIZE));
    Press(KEY_ENTER);
    ASSERT_EQ(box->editing, 1);
    // Every value a key press can carry, through the real input path (but
    // the three that are the editing keys themselves).
    std::string expected;
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        if (u == KEY_ENTER || u == KEY_ESC || u == KEY_BKSP) {
            continue;
        }
        Press(gdnull::TypedCode(u));
        // Below 128 the character must be printable; from 128 on the screen must have a glyph for
        // it.
        const bool taken = u < 128 ? std::isprint(static_cast<int>(u)) != 0 : GD_HasGlyph(u) != 0;
        if (taken) {
            char buf[4];
            // UTF8_Put returns the end of what it wrote and adds no ending zero, so only the bytes
            // up to there are appended.
            expected.append(buf, UTF8_Put(buf, u));
        }
    }
    // Special keys, mouse codes and values no key press makes: all used
    // while editing, none stored.
    for (int key : {128, 172, 187, 255, 256, 300, 511, 0, -1, -600, INT_MIN, INT_MAX,
                    0x110000 + 384, 0x7FFFFFF0}) {
        EXPECT_EQ(GD_OfferKey(box, key), 1) << key;
    }
    EXPECT_EQ(box->editing, 1);
    // 95 characters from the blank to the tilde, and 128 glyphs beyond ASCII.
    EXPECT_EQ(UTF8_Count(box->buffer.data()), 95 + 128);
    EXPECT_EQ(std::string(box->buffer.data()), expected);
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), expected);
    EXPECT_EQ(changes, 1);
}

TEST_F(TextBoxTest, EverySizeGetsABufferOfItsLimit) {
    for (int32_t size : {INT32_MIN, -1, 0, 1, 2, 1024, GD_MAX_TEXTBOX_SIZE, INT32_MAX}) {
        int32_t number = 0;
        TextBox *box = GD_MakeIntBox(&number, size);
        const int32_t limit = size < 0                     ? 0
                              : size > GD_MAX_TEXTBOX_SIZE ? GD_MAX_TEXTBOX_SIZE
                                                           : size;
        EXPECT_EQ(box->size, limit);
        EXPECT_EQ(box->buffer_len, limit * 4 + 1);
        EXPECT_EQ(box->buffer.size(), static_cast<size_t>(box->buffer_len));
        GD_Measure(box);
        // One column more than the limit, to leave room for the cursor behind a full text.
        EXPECT_EQ(box->w, limit + 1);
        // A long number in a small box is cut, not written past the end.
        number = INT32_MIN;
        // Laid out by hand, since the box is in no window. At limit 0 the 11 characters of
        // INT32_MIN meet a buffer of one byte.
        box->x = 0;
        box->y = 3;
        box->w = 12;
        GD_Paint(box);
        GD_Dispose(box);
    }
}

TEST_F(TextBoxTest, TypedThroughRealEventsControlsAndUnknownGlyphsAreIgnored) {
    HeapString text;
    CLOSE_WINDOWS_AT_END();
    Show(GD_MakeTextBox(&text.text, 20));
    Press(KEY_ENTER);
    // Control characters of both ranges, characters without a glyph, and 0xD800, which is half of
    // a surrogate pair and no character by itself.
    for (uint32_t u : {1u, 7u, 31u, 0x80u, 0x9Fu, 0x4E2Du, 0xFFFFu, 0xD800u}) {
        Press(gdnull::TypedCode(u));
    }
    Press(KEY_F1);
    Press(KEY_LEFT);
    Type("A\xC3\xA9~");
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), "A\xC3\xA9~");
}

TEST_F(TextBoxTest, LeftClickStartsAnEditOtherClicksDoNothing) {
    int32_t value = 3;
    CLOSE_WINDOWS_AT_END();
    TextBox *box = Show(GD_MakeIntBox(&value, 4));
    ClickCell(11, 5, GD_CLICK_RIGHT);
    EXPECT_EQ(box->editing, 0);
    ClickCell(11, 5);
    EXPECT_EQ(box->editing, 1);
    Type("12");
    // A second click inside the box keeps the edit and its text, as the 12 stored below shows.
    ClickCell(11, 5);
    EXPECT_EQ(box->editing, 1);
    Press(KEY_ENTER);
    EXPECT_EQ(value, 12);
}

TEST_F(TextBoxTest, LosingFocusWhileEditingCommits) {
    HeapString text("old");
    CLOSE_WINDOWS_AT_END();
    TextBox *box = GD_MakeTextBox(&text.text, 10);
    GD_Connect(box, "changed", CountRaise, &changes);
    window = OpenBareWindow(10, 5);
    GD_Append(window, box);
    // Gives the focus somewhere to go; the button lies in the row below the box, where the later
    // click lands.
    GD_Append(window, GD_MakeButton("Other"));
    Paint();
    Press(KEY_ENTER);
    Type("er");
    // Every key is used while editing: Tab and arrows do not leave the box.
    Press(KEY_TAB);
    Press(KEY_DOWN);
    EXPECT_EQ(box->has_focus, 1);
    EXPECT_EQ(text.str(), "old");
    ClickCell(11, 6);
    EXPECT_EQ(box->has_focus, 0);
    EXPECT_EQ(text.str(), "older");
    EXPECT_EQ(changes, 1);
    // Gaining focus does nothing.
    ClickCell(11, 5);
    EXPECT_EQ(changes, 1);
}

std::string stored_at_close;
// Copies the text at the moment the window closes. A check made only after the click could not
// tell a text stored before "closed" from one stored later.
void RecordAtClose(Widget *, void *data) {
    stored_at_close = static_cast<HeapString *>(data)->str();
}

TEST_F(TextBoxTest, ClickingAWindowActionStoresTheTextFirst) {
    HeapString text("abc");
    CLOSE_WINDOWS_AT_END();
    Window *w = GD_OpenWindow("Name");
    GD_AnchorWindow(w, ANCHOR_LEFT, ANCHOR_TOP, 5, 3);
    GD_Append(w, GD_MakeTextBox(&text.text, 12));
    GD_Connect(w, "closed", RecordAtClose, &text);
    Paint();
    WindowAction *close = w->action_slots[0];
    ASSERT_NE(close, nullptr);
    Press(KEY_ENTER);
    Type("de");
    // Emptied so that only the close below can fill it.
    stored_at_close.clear();
    ClickCell(close->x + 1, close->y);
    EXPECT_EQ(GD_TopWindow(), nullptr);
    EXPECT_EQ(stored_at_close, "abcde");
    EXPECT_EQ(text.str(), "abcde");
}

TEST_F(TextBoxTest, LongTextShowsTheMarkAndItsEnd) {
    HeapString text("0123456789");
    CLOSE_WINDOWS_AT_END();
    TextBox *box = GD_MakeTextBox(&text.text, 20);
    window = OpenBareWindow(10, 5);
    GD_Append(window, box);
    Paint();
    // Laid out at the measured width the whole text shows.
    EXPECT_EQ(box->w, 21);
    // Too narrow for ten characters: the mark takes the first column, the last one is kept for the
    // cursor, and the four between show the end of the text.
    box->w = 6;
    GD_Paint(box);
    EXPECT_EQ(Text(10, 5, 6), "«6789 ");
    // While editing, the cursor takes the last column.
    GD_OfferKey(box, KEY_ENTER);
    GD_Paint(box);
    EXPECT_EQ(Text(10, 5, 6), "«6789_");
}

} // namespace
