/*
 * These tests run a file selector on the null back end. They build it over a heap string in a bare
 * window at cell (10, 5), paint, and then read back screen cells, colours or the edited string.
 * Widgets stack downwards from row 5, so a selector appended after a button sits in row 6. Colour
 * checks shift the cell attribute right by four to leave the background colour alone.
 */
#include "gd_editing_support.h"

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

class FileSelectorTest : public NullToolkitTest {};

// The selector keeps this very pointer, as the first test checks, so the array has to outlive it.
// The null entry marks its end.
const char *const extensions[] = {"wad", "lmp", nullptr};

TEST_F(FileSelectorTest, LongPathShowsTheMarkAndItsLastCharacters) {
    const std::string path = "/home/player/games/quillane/data/sarvane-full.wad"; // 49
    HeapString text((path + "X").c_str());
    CLOSE_WINDOWS_AT_END();
    Window *window = OpenBareWindow(10, 5);
    FileSelector *s = GD_MakeFileSelector(&text.text, 30, "Pick one", extensions);
    GD_Append(window, s);
    Paint();
    EXPECT_EQ(s->w, 30);
    EXPECT_EQ(s->editor->size, 1024);
    EXPECT_EQ(s->prompt, std::string("Pick one"));
    EXPECT_EQ(s->extensions, extensions);
    const std::string full = path + "X";
    // The 30 cells hold one mark, 28 characters and a blank. With the 50-character text, substr
    // starts at 50 - 28 = 22, so the added X must be the last character shown.
    EXPECT_EQ(Text(10, 5, 30), "«" + full.substr(full.size() - 28) + " ");
    EXPECT_EQ(GD_CellAttribute(10, 5) >> 4, PAL_GREY); // focused
}

TEST_F(FileSelectorTest, AnEmptySelectorShowsItsFieldWithoutTheFocus) {
    HeapString text("");
    CLOSE_WINDOWS_AT_END();
    Window *window = OpenBareWindow(10, 5);
    Button *first = GD_MakeButton("First");
    FileSelector *s = GD_MakeFileSelector(&text.text, 30, "Pick one", extensions);
    GD_AppendAll(window, first, s);
    gdnull::MovePointerToCell(0, 0);
    Paint();
    // The first widget appended holds the focus, which leaves the selector below it without.
    ASSERT_EQ(first->has_focus, 1);
    // Black, not the window's blue.
    for (int column : {0, 15, 29}) {
        // Columns 0, 15 and 29 are the start, middle and end of the 30-cell field, so the whole
        // width has to be coloured although the path is empty.
        EXPECT_EQ(GD_CellAttribute(10 + column, 6) >> 4, PAL_BLACK) << column;
    }
    GD_FocusWidget(window, s);
    Paint();
    EXPECT_EQ(GD_CellAttribute(10, 6) >> 4, PAL_GREY);
}

TEST_F(FileSelectorTest, TypingEditsTheVariableAndRaisesChangedOnTheSelector) {
    HeapString text("a.wad");
    CLOSE_WINDOWS_AT_END();
    int changes = 0;
    Window *window = OpenBareWindow(10, 5);
    FileSelector *s = GD_MakeFileSelector(&text.text, 12, nullptr, nullptr);
    GD_Connect(s, "changed", CountRaise, &changes);
    GD_Append(window, s);
    GD_Append(window, GD_MakeButton("Other"));
    Paint();
    // The click opens an edit with the cursor after the text, not at the clicked column: x lands
    // behind "a.wad", and the underscore in the painted row is the cursor.
    ClickCell(11, 5);
    Type("x");
    Paint();
    EXPECT_EQ(Text(10, 5, 12), "a.wadx_     ");
    Press(KEY_ENTER);
    EXPECT_EQ(text.str(), "a.wadx");
    EXPECT_EQ(changes, 1);
    // A focus change while editing stores too.
    Press(KEY_ENTER);
    // The second Enter opened a new edit on "a.wadx", so this backspace leaves "a.wad" for the
    // click on the button in row 6 to store.
    Press(KEY_BKSP);
    ClickCell(11, 6);
    EXPECT_EQ(text.str(), "a.wad");
    EXPECT_EQ(changes, 2);
    // Delete outside an edit empties the path and travels on.
    ClickCell(11, 5);
    // Escape ends the edit the click opened, so the Delete below meets a selector that is not
    // being edited.
    Press(KEY_ESC);
    EXPECT_EQ(GD_OfferKey(s, KEY_DEL), 0);
    EXPECT_EQ(text.str(), "");
}

} // namespace
