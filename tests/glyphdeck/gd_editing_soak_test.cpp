// A long pseudo-random stream of key presses, typed characters and clicks
// through the real input path to windows holding every editing widget: the
// bound variables may only ever hold values the widgets can store.
#include "gd_editing_support.h"

#include <cctype>
#include <random>
#include <string>

using gdtest::NullToolkitTest;

namespace {

const char *const devices[] = {"None", "Speaker", "Digital", "Wavetable"};
constexpr int32_t DEVICE_COUNT = 4;

// Everything the widgets edit; the initial values are the ones a widget
// never stores itself.
struct Settings {
    // Nonzero, so the box starts checked and its first toggle stores 0; any value other than 5
    // later proves that a toggle arrived.
    int32_t check = 5;
    int32_t inverted = 3;
    int32_t radio = 7;
    int32_t device = -1;
    int32_t device2 = 2;
    int32_t number = 42;
    int32_t spin = 15;
    float fspin = 2.0f;
    int32_t row_checks[20] = {};
    int32_t row_spins[20] = {};
    // Both texts are heap blocks that the test frees; the widgets get the address of the pointer.
    char *name = nullptr;
    char *path = nullptr;
    // The limit in characters given to the text box. It must stay unchanged while that box is
    // open, because the checks measure the name against it.
    int32_t name_size = 0;
};

// The widgets of the open window, for aiming the stream at those whose
// variable it has not changed yet.
struct Targets {
    // These point into the window opened last and are valid only while it is open; each opening
    // sets them anew.
    Widget *check = nullptr, *radio = nullptr, *device = nullptr, *number = nullptr,
           *name = nullptr, *spin = nullptr, *fspin = nullptr;
    Widget *row_checks[20] = {};
    ScrollPane *pane = nullptr;
};

// A scroll pane width: following the content, or a fixed narrower view.
int pane_width(unsigned v) {
    // The caller passes 0 to 2, giving 0, 12 or 24 columns.
    return v == 0 ? 0 : static_cast<int>(v) * 12;
}

// Builds the single main window, taking its anchor and pane width from the test's generator so
// that the layout varies. The name's size must be set beforehand, and the settings must outlive
// the window because the widgets are bound to their addresses.
void open_windows(Settings &s, Targets &targets, std::mt19937 &rng) {
    Window *window = GD_OpenWindow("Soak");
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, static_cast<int>(rng() % 8),
                    static_cast<int>(rng() % 4));
    Table *t = GD_MakeTable(2);
    targets.check = GD_MakeCheckBox("Check", &s.check);
    targets.radio = GD_MakeRadioButton("R1", &s.radio, 1);
    targets.device = GD_MakeDropdown(&s.device, devices, DEVICE_COUNT);
    targets.number = GD_MakeIntBox(&s.number, 8);
    targets.name = GD_MakeTextBox(&s.name, s.name_size);
    targets.spin = GD_MakeIntSpinner(&s.spin, 0, 15);
    targets.fspin = GD_MakeFloatSpinner(&s.fspin, 1.0f, 5.0f);
    GD_AppendAll(t, targets.check, GD_MakeInvertedCheckBox("Inv", &s.inverted),
                 GD_MakeRadioButton("R0", &s.radio, 0), targets.radio,
                 GD_MakeRadioButton("R2", &s.radio, 2), targets.device,
                 GD_MakeDropdown(&s.device2, devices, DEVICE_COUNT), targets.number, targets.name,
                 GD_MakeFileSelector(&s.path, 12, "", nullptr), targets.spin, targets.fspin);
    Table *rows = GD_MakeTable(3);
    for (int i = 0; i < 20; ++i) {
        targets.row_checks[i] = GD_MakeCheckBox("on", &s.row_checks[i]);
        GD_AppendAll(rows, GD_MakeLabel("row"), targets.row_checks[i],
                     GD_MakeIntSpinner(&s.row_spins[i], -5, 5));
    }
    // The view is 6 rows high for 20 table rows, so the lower ones are reached by scrolling.
    targets.pane = GD_MakeScrollPane(pane_width(rng() % 3), 6, rows);
    GD_Append(t, targets.pane);
    GD_Append(window, t);
}

// A click in the middle of a widget, once the screen shows it.
void click_on(const Widget *w, int column = -1) {
    // A negative column means the middle; otherwise it counts from the widget's left edge. The
    // position comes from the last layout, so paint before calling.
    gdnull::ClickCell(column >= 0 ? w->x + column : w->x + w->w / 2, w->y);
}

// A check box of the pane's rows that its view shows, if any.
int visible_row_check(const Targets &t) {
    const ScrollPane *p = t.pane;
    for (int i = 0; i < 20; ++i) {
        const Widget *c = t.row_checks[i];
        // The far edges are exclusive, and only the box's top left cell is tested. The first match
        // wins, so the result is the topmost visible row.
        if (c->y >= p->y && c->y < p->y + p->view_h && c->x >= p->x && c->x < p->x + p->view_w) {
            return i;
        }
    }
    return -1;
}

bool accepted(uint32_t cp) {
    // ASCII is judged by isprint, which rules out control codes; everything above depends on the
    // fonts having a glyph.
    return cp < 128 ? std::isprint(static_cast<int>(cp)) != 0 : GD_HasGlyph(cp) != 0;
}

void check_text(const char *text, int32_t size, const char *what) {
    if (text == nullptr) {
        // Null is a valid state: no text has been stored yet.
        return;
    }
    ASSERT_LE(UTF8_Count(text), size) << what;
    // The size counts characters and UTF-8 needs at most 4 bytes for each, so a size of 6 allows
    // 24 bytes.
    ASSERT_LE(std::strlen(text), static_cast<size_t>(size) * 4) << what;
    for (const char *p = text; *p != '\0';) {
        const char *before = p;
        const uint32_t cp = UTF8_Get(&p);
        // The decoder does not move on an invalid sequence, so this check also keeps the loop from
        // running forever.
        ASSERT_NE(p, before) << what << ": not UTF-8";
        ASSERT_TRUE(accepted(cp)) << what << ": stored U+" << std::hex << cp;
    }
}

void check(const Settings &s) {
    // The third value is the initial one, allowed because the widget may not have been used yet.
    ASSERT_TRUE(s.check == 0 || s.check == 1 || s.check == 5) << s.check;
    ASSERT_TRUE(s.inverted == 0 || s.inverted == 1 || s.inverted == 3) << s.inverted;
    ASSERT_TRUE((s.radio >= 0 && s.radio <= 2) || s.radio == 7) << s.radio;
    ASSERT_TRUE((s.device >= 0 && s.device < DEVICE_COUNT) || s.device == -1) << s.device;
    // This one starts on a real entry, so no value outside the list is ever allowed.
    ASSERT_TRUE(s.device2 >= 0 && s.device2 < DEVICE_COUNT) << s.device2;
    ASSERT_GE(s.spin, 0);
    ASSERT_LE(s.spin, 15);
    ASSERT_GE(s.fspin, 1.0f);
    ASSERT_LE(s.fspin, 5.0f);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(s.row_checks[i] == 0 || s.row_checks[i] == 1);
        ASSERT_GE(s.row_spins[i], -5);
        ASSERT_LE(s.row_spins[i], 5);
    }
    check_text(s.name, s.name_size, "name");
    check_text(s.path, GD_FILE_PATH_LIMIT, "path");
}

class EditingSoakTest : public NullToolkitTest {};

TEST_F(EditingSoakTest, RandomKeysAndClicksKeepEveryVariableValid) {
    const unsigned seed = gdtest::SoakSeed(20261220);
    SCOPED_TRACE("GD_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const int keys[] = {KEY_ENTER, KEY_ESC,  KEY_LEFT, KEY_RIGHT, KEY_UP,  KEY_DOWN,
                               KEY_TAB,   KEY_PGUP, KEY_PGDN, KEY_BKSP,  KEY_DEL, KEY_F1};
    static const char typed[] = " -.0123456789x7";
    // Left is listed three times so that 3 clicks in 7 can activate something.
    static const int buttons[] = {GD_CLICK_LEFT,   GD_CLICK_LEFT, GD_CLICK_LEFT, GD_CLICK_RIGHT,
                                  GD_CLICK_MIDDLE, GD_WHEEL_UP,   GD_WHEEL_DOWN};
    Settings s;
    s.name = gdedit::HeapText("");
    int opened = 0;
    int popups = 0;
    // That the stream really reaches the widgets: each kind stored something.
    bool named = false, numbered = false, spun = false, fspun = false, chose = false,
         toggled = false, selected = false, scrolled_rows = false;
    Targets targets;
    for (int step = 0; step < 25000; ++step) {
        if (GD_TopWindow() == nullptr) {
            // A new size for the name box each time: 0 up to a few.
            s.name_size = pick(0, 6);
            // No window is open here, so no text box is bound to the name. The old text must go
            // because it may be longer than the new limit: six characters would fail the check
            // against a size of 2.
            std::free(s.name);
            s.name = nullptr;
            open_windows(s, targets, rng);
            ++opened;
            gdedit::Paint();
        }
        const int kind = pick(0, 9);
        // Now and then the stream is aimed at a widget it has not changed
        // yet, through the same keys and clicks a user would use, so that
        // every seed reaches them all.
        if (step % 250 == 249 && GD_WindowCount() == 1) {
            // Fresh positions are needed before aiming, since the last steps may not have been
            // painted. An aimed step serves one widget, the first in this chain still unchanged,
            // and comes at most once in 250 steps.
            gdedit::Paint();
            if (!chose) {
                click_on(targets.device);
                // With -1 in the variable the list's cursor starts on the first entry, so Down and
                // Enter choose index 1.
                gdnull::Press(KEY_DOWN);
                gdnull::Press(KEY_ENTER);
            } else if (!named && s.name_size > 0) {
                // A box of size 0 can hold no text, so the name waits for a window with a larger
                // one.
                click_on(targets.name, 0);
                gdnull::Type("n");
                gdnull::Press(KEY_ENTER);
            } else if (!numbered) {
                click_on(targets.number, 0);
                gdnull::Type("7");
                gdnull::Press(KEY_ENTER);
            } else if (!spun || !fspun) {
                // The integer spinner starts at its maximum of 15, so only a step down can change
                // it.
                click_on(spun ? targets.fspin : targets.spin, 0);
            } else if (!toggled) {
                click_on(targets.check, 1);
            } else if (!selected) {
                click_on(targets.radio, 1);
            } else if (const int row = visible_row_check(targets); !scrolled_rows && row >= 0) {
                click_on(targets.row_checks[row], 1);
                // Moves the focus down to row 15, past the rows first in view: from row 2 that
                // takes 13 presses. Space then toggles a box that had to be scrolled to.
                for (int i = row; i < 15; ++i) {
                    gdnull::Press(KEY_DOWN);
                }
                gdnull::Press(' ');
            }
        } else if (kind <= 2) {
            gdnull::Press(keys[pick(0, static_cast<int>(std::size(keys)) - 1)]);
        } else if (kind <= 4) {
            // The array's size includes the terminator: 16 - 2 = 14 is the index of the last
            // character, so NUL is never typed.
            gdnull::Press(
                gdnull::TypedCode(static_cast<uint32_t>(typed[pick(0, sizeof typed - 2)])));
        } else if (kind == 5) {
            // Nearly the whole 16-bit range, including codes without a glyph, which must not end
            // up in a text.
            gdnull::Press(gdnull::TypedCode(static_cast<uint32_t>(pick(1, 0xFFFF))));
        } else if (kind == 6) {
            // A narrower range, in which codes that the fonts can show, such as é and ▒, come up
            // more often.
            gdnull::Press(gdnull::TypedCode(static_cast<uint32_t>(pick(0xA0, 0x2600))));
        } else {
            gdnull::ClickCell(pick(0, GD_COLUMNS - 1), pick(0, GD_ROWS - 1),
                              buttons[pick(0, static_cast<int>(std::size(buttons)) - 1)]);
        }
        if (GD_WindowCount() > 1) {
            ++popups;
        }
        // At most the main window and one pop-up may be open.
        ASSERT_LE(GD_WindowCount(), 2);
        // Two steps in three go unpainted, so input also arrives while the screen and layout are
        // out of date.
        if (step % 3 == 0) {
            gdedit::Paint();
        }
        check(s);
        // A fatal assertion returns only from the helper it is in, so the loop has to look for the
        // failure and stop itself.
        if (HasFatalFailure()) {
            FAIL() << "at step " << step;
        }
        // Once set, a flag stays set, because a variable can return to its initial value, as when
        // the spinner climbs back to 15.
        named = named || (s.name != nullptr && s.name[0] != '\0');
        numbered = numbered || s.number != 42;
        spun = spun || s.spin != 15;
        fspun = fspun || s.fspin != 2.0f;
        chose = chose || s.device != -1;
        toggled = toggled || s.check != 5;
        selected = selected || s.radio != 7;
        // Only rows from 10 on count, well below the 6 that the pane first shows.
        for (int i = 10; i < 20; ++i) {
            scrolled_rows = scrolled_rows || s.row_checks[i] != 0 || s.row_spins[i] != 0;
        }
    }
    gdtest::CloseAllWindows();
    // Closing a window may still store into the variables, so they are checked once more before
    // the texts are freed.
    check(s);
    EXPECT_GT(opened, 1);
    EXPECT_GT(popups, 100);
    EXPECT_TRUE(named && numbered && spun && fspun && chose && toggled && selected && scrolled_rows)
        << named << numbered << spun << fspun << chose << toggled << selected << scrolled_rows;
    std::free(s.name);
    std::free(s.path);
}

} // namespace
