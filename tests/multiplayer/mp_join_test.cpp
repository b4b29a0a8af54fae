// The join window's server list: texts from the network made safe to show,
// rows that keep their own copy of their server, and what picking a server
// does to the connect address, the data file and the list.
#include "multiplayer/mp_join.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/d_game.h"
#include "common/d_mode.h"
#include "common/m_argv.h"
#include "glyphdeck/gd_editing_support.h"
#include "glyphdeck/glyphdeck.h"
#include "multiplayer/mp_options.h"
#include "net/net_query.h"
#include "net/net_sdl.h"

namespace {

// The output array has room for MP_DESCRIPTION_CHARS characters of four bytes, the longest UTF-8
// sequence, plus the terminator. With the default limit the cut therefore comes from the character
// count and not from the buffer. A larger max_chars would let the buffer decide instead.
std::string Safe(const std::string &text, int max_chars = MP_DESCRIPTION_CHARS) {
    char out[4 * MP_DESCRIPTION_CHARS + 1];
    MP_SafeNetworkText(text.c_str(), max_chars, out, sizeof(out));
    return out;
}

TEST(SafeNetworkText, ControlsBecomeBlanksBadBytesQuestionMarksAndLengthIsCut) {
    struct Case {
        std::string in, out;
    };
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
    std::string many_e, forty_six_e;
    // Fifty two-byte characters make 100 bytes and the expected 46 make 92, so a cut that counted
    // bytes would fail this case.
    for (int i = 0; i < 50; ++i) {
        many_e += e_acute;
    }
    for (int i = 0; i < 46; ++i) {
        forty_six_e += e_acute;
    }
    // Each control character becomes one blank, also at the end, so the escape and delete bytes
    // leave two trailing blanks. The C1 control takes two bytes but is one character, which gives
    // one blank between the two already there. Invalid sequences give one question mark per byte:
    // two for the overlong slash, three for the surrogate, four for the value beyond U+10FFFF, two
    // for the sequence that the end of the text cuts off.
    const std::vector<Case> cases = {
        {"Deathmatch all night", "Deathmatch all night"},
        {std::string(60, 'x'), std::string(46, 'x')},
        {many_e, forty_six_e},
        {std::string(45, 'a') + euro + "zz", std::string(45, 'a') + euro},
        {"two\nlines\tand\rmore\x1b\x7f", "two lines and more  "},
        {"C1 \xc2\x85 control", "C1   control"},
        {"bad \xff byte", "bad ? byte"},
        {"overlong \xc0\xaf slash", "overlong ?? slash"},
        {"surrogate \xed\xa0\x80.", "surrogate ???."},
        {"beyond \xf4\x90\x80\x80", "beyond ????"},
        {"cut at the end \xe2\x82", "cut at the end ??"},
        {"emoji " + smile, "emoji " + smile},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Safe(c.in), c.out) << c.in;
    }
    // Invalid bytes count as characters for the cut too.
    EXPECT_EQ(Safe(std::string(50, '\xff')), std::string(46, '?'));
    // A small buffer ends on a character boundary.
    char small[4];
    // The euro sign takes three bytes and the terminator the fourth, so the second sign has no
    // room and must be left out whole, although the limit of 46 characters is far away.
    MP_SafeNetworkText((euro + euro).c_str(), 46, small, sizeof(small));
    EXPECT_EQ(std::string(small), euro);
}

// The server list's table and its rows' address buttons.
Table *ListTable() {
    // The search covers the top window only, so the server list must be on top when this is
    // called; a message box above it would hide the table.
    Window *top = GD_TopWindow();
    for (Widget *cell : top->cells) {
        // A window's cells also hold entries that are not widgets, so the entry is tested before
        // its kind is read. The kind in turn is what makes the cast to ScrollPane valid.
        if (GD_IsWidgetEntry(cell) && cell->widget_kind == &gd_scrollpane_kind) {
            return static_cast<Table *>(static_cast<ScrollPane *>(cell)->content_widget);
        }
    }
    return nullptr;
}

// The cast is unchecked: the caller must know that the widget is a label, from its kind or from
// its place in a row. The text is returned as a copy and outlives the widget.
std::string LabelText(Widget *widget) {
    return static_cast<Label *>(widget)->content;
}

class ServerListTest : public gdtest::ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The address is heap text owned by the options, so it is freed before the assignment
        // below overwrites the only pointer to it.
        std::free(mp_options.connect_address);
        mp_options = MultiplayerOptions{};
        current_family = vorl;
        MP_SetGame(installed_, "quillane-vorl");
        GD_Dispose(MP_NewGameSelector()); // brings the selection into range
    }
    void TearDown() override {
        // PickingAServer points these globals at a vector that is local to its loop, so they must
        // not stay set after the test.
        arg_count = 0;
        arg_list = nullptr;
        ToolkitTest::TearDown();
    }

    // Adds a row for a server whose texts live in a buffer that the test
    // then overwrites, as the engine's packet is destroyed.
    Button *AddRow(const char *address, int running, int players, int mode, int variant,
                   const char *description) {
        // The copy includes the terminator, since the row is given a plain C string.
        std::vector<char> packet(description, description + std::strlen(description) + 1);
        ServerInfo info{"2.3.0", running, players, 8, mode, variant, packet.data()};
        Table *table = ListTable();
        MP_AddServerRow(NET_SDL_LookupAddress(address), &info, 12, table);
        // The terminator is spared, so a row that had kept the pointer would show a run of X
        // rather than read past the end. The vector itself is gone when this function returns.
        std::memset(packet.data(), 'X', packet.size() - 1);
        // A row is three cells, latency, address button and description, appended at the end of
        // the table. The button of the newest row is thus the last cell but one.
        return static_cast<Button *>(table->cells[table->cells.size() - 2]);
    }

    // The result points into data_file_table itself. An unknown name gives null, which in
    // installed_ would end the list early.
    static const DataFileInfo *Entry(const char *name) {
        for (const DataFileInfo &info : data_file_table) {
            if (std::strcmp(info.name, name) == 0) {
                return &info;
            }
        }
        return nullptr;
    }

    // The order matters: the tests expect data_file_index 0 for vorl.wad and 1 for vorl2.wad. The
    // null ends the list.
    const DataFileInfo *installed_[3] = {Entry("vorl.wad"), Entry("vorl2.wad"), nullptr};
};

TEST_F(ServerListTest, RowsShowTheirOwnCopies) {
    MP_OpenServerList("Find LAN server");
    Button *first = AddRow("10.0.0.5", 0, 0, retail, vorl, "First\nserver");
    AddRow("10.0.0.6:2400", 0, 0, retail, vorl, "Second");
    Table *table = ListTable();
    // Behind the row of struts that holds the column widths: two rows.
    ASSERT_EQ(table->cells.size(), 9u);
    // Skips the three struts, so row[0] to row[2] are the first server and row[3] to row[5] the
    // second.
    Widget **row = table->cells.data() + 3;
    EXPECT_EQ(LabelText(row[0]), "12ms");
    EXPECT_EQ(first->label, "10.0.0.5");
    EXPECT_EQ(LabelText(row[2]), "First server");
    EXPECT_EQ(static_cast<Button *>(row[4])->label, "10.0.0.6:2400");
    EXPECT_EQ(LabelText(row[5]), "Second");
    EXPECT_EQ(MP_ServerRowCount(), 2);
    // The rows' columns fit the 46 characters, and the list the screen.
    gdedit::Paint();
    EXPECT_GE(table->col_widths[2], MP_DESCRIPTION_CHARS);
    // The sum is the column just past the right edge, so 80 still fits a screen of 80 columns.
    EXPECT_LE(GD_TopWindow()->frame_x + GD_TopWindow()->frame_w, 80);
}

TEST_F(ServerListTest, PickingAServer) {
    struct Case {
        std::string name;
        std::vector<const char *> args;
        const char *address;
        int running, players, mode, variant;
        std::string connect; // the address taken over ("" none)
        std::string message; // a line of the message box ("" none)
        int data_file_index; // afterwards
        bool list_stays;
    };
    // With nobody playing, the address is taken but the index stays 0, even though the server
    // reports vorl2. With two players the game counts: vorl2 is entry 1 of installed_, so the
    // index becomes 1. Sarvane is not in that list, so the index stays and a message names the
    // missing file, yet the address is still taken. With a -port option, a bare address is taken
    // over with ":2342" written out.
    const std::vector<Case> cases = {
        {"in progress",
         {},
         "10.0.0.5",
         1,
         3,
         retail,
         vorl,
         "",
         "Gameplay is already in progress",
         0,
         true},
        {"nobody playing", {}, "10.0.0.5", 0, 0, commercial, vorl2, "10.0.0.5", "", 0, false},
        {"installed game",
         {},
         "10.0.0.5:2343",
         0,
         2,
         commercial,
         vorl2,
         "10.0.0.5:2343",
         "",
         1,
         false},
        {"game not installed",
         {},
         "10.0.0.5",
         0,
         2,
         retail,
         sarvane,
         "10.0.0.5",
         "but the IWAD file sarvane.wad is not found!",
         0,
         false},
        {"a port option",
         {"-port", "2343"},
         "10.0.0.5",
         0,
         0,
         retail,
         vorl,
         "10.0.0.5:2342",
         "",
         0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char *> args = {"quillane-setup"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(nullptr);
        // The null at the end is not counted, as in argv: the plain cases have a count of 1, the
        // one with -port has 3. The pointer is taken after the last push_back, because growing the
        // vector may move its storage.
        arg_count = static_cast<int>(args.size()) - 1;
        arg_list = const_cast<char **>(args.data());
        std::free(mp_options.connect_address);
        mp_options.connect_address = nullptr;
        mp_options.data_file_index = 0;
        // The number of windows before the list opens is the base for the checks below and for the
        // clean-up at the end of the case.
        const int windows = GD_WindowCount();
        MP_OpenServerList("Find LAN server");
        Window *list = GD_TopWindow();
        Button *button = AddRow(c.address, c.running, c.players, c.mode, c.variant, "A server");
        // Raises the button's signal directly, without keys or focus. Picking may close the list
        // and destroy the button with it, so from here on neither pointer is followed.
        GD_Raise(button, "pressed");
        EXPECT_EQ(mp_options.connect_address != nullptr ? mp_options.connect_address : "",
                  c.connect);
        EXPECT_EQ(mp_options.data_file_index, c.data_file_index);
        if (c.data_file_index == 1) {
            EXPECT_STREQ(mp_options.data_file, "vorl2.wad");
        }
        bool list_open = false;
        std::string shown;
        for (int i = 0; i < GD_WindowCount(); ++i) {
            // Only the address of the list is compared, which is valid whether or not the window
            // still exists.
            list_open = list_open || GD_WindowAt(i) == list;
            for (Widget *cell : GD_WindowAt(i)->cells) {
                if (GD_IsWidgetEntry(cell) && cell->widget_kind == &gd_label_kind) {
                    shown += LabelText(cell) + "\n";
                }
            }
        }
        EXPECT_EQ(list_open, c.list_stays);
        if (!c.message.empty()) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        } else {
            // With no message expected, the count shows that no box was opened: just the list may
            // remain on top of the earlier windows.
            EXPECT_EQ(GD_WindowCount(), windows + (c.list_stays ? 1 : 0));
        }
        while (GD_WindowCount() > windows) {
            GD_DismissWindow(GD_TopWindow());
        }
    }
}

TEST_F(ServerListTest, ConnectingWithoutAnAddressOnlyAsksForOne) {
    // The cast gives the null the same type as the literals; a bare nullptr would keep the list's
    // element type from being deduced.
    for (const char *address : {static_cast<const char *>(nullptr), "", "   ", " \t "}) {
        std::free(mp_options.connect_address);
        // The text is copied to the heap because the next round releases it with free.
        mp_options.connect_address = address != nullptr ? gdedit::HeapText(address) : nullptr;
        const int windows = GD_WindowCount();
        MP_Connect(nullptr, nullptr);
        ASSERT_EQ(GD_WindowCount(), windows + 1) << '"' << (address ? address : "none") << '"';
        std::string shown;
        for (Widget *cell : GD_TopWindow()->cells) {
            if (GD_IsWidgetEntry(cell) && cell->widget_kind == &gd_label_kind) {
                shown += LabelText(cell);
            }
        }
        // A label keeps its lines apart with terminators.
        const char expected[] = "Please enter a server address\0to connect to.";
        // The length is passed explicitly, since a string built from the pointer alone would end
        // at the inner terminator, after "address". The subtraction drops only the final one.
        EXPECT_EQ(shown, std::string(expected, sizeof(expected) - 1));
        GD_DismissWindow(GD_TopWindow());
    }
}

} // namespace
