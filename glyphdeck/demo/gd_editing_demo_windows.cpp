// The editing demo's windows: every editing widget of the toolkit, bound to
// variables of its own, in the arrangement the demo's options choose. A
// unit of its own so that the toolkit's tests open the same windows.
#include "glyphdeck/demo/gd_editing_demo.h"

#include "glyphdeck/gd_editing.h"
#include "glyphdeck/glyphdeck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds the demo's windows around the variables below, which the widgets show and change through
// their addresses. GD_OpenEditingDemo resets the variables, opens the windows for the chosen
// option, and then offers key presses to bring a pop-up, a scrolled pane or an edited box into
// view. The toolkit must be started first, and GD_ForgetEditingDemo may free the two texts only
// once the windows are closed.
int32_t fullscreen = 1;
int32_t grab_mouse = 0;
int32_t novert = 0;
int32_t detail = 1;
int32_t sound_device = 2;
int32_t music_device = 0;
// The skills list has three entries, 0 to 2, so this start value matches none of them.
int32_t skill = 7;
int32_t port = 2342;
int32_t volume = 8;
float accel = 2.0f;
int32_t threshold = 10;
char *player_name = nullptr;
char *wad_path = nullptr;
int32_t top_choice = 5;
int32_t bottom_choice = 0;
// One element for each row of the scroll window; the size must keep up with the loop in
// open_scroll_window.
int32_t bindings[60];

const char *const sound_devices[] = {"Disabled", "PC speaker", "Digital sound"};
const char *const music_devices[] = {"Disabled", "OPL (Adlib/SB)", "GUS", "Native MIDI"};
const char *const skills[] = {"Easy", "Medium", "Hard"};
const char *const eight[] = {"First", "Second", "Third",   "Fourth",
                             "Fifth", "Sixth",  "Seventh", "Eighth"};
// Ends in a null pointer because the file selector is given no count, unlike the drop-downs, whose
// counts must match their arrays.
const char *const wad_extensions[] = {"wad", "lmp", nullptr};

// Copies with malloc because the texts are released with free. The length includes the terminator,
// and the result is null when memory runs out.
char *dup_text(const char *text) {
    const size_t n = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(n));
    if (copy != nullptr) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

void report_changed(Widget *, void *data) {
    std::printf("changed: %s\n", static_cast<const char *>(data));
    // Standard output is usually buffered in blocks when it goes to a pipe or file; flushing lets
    // a reader see each change as it happens.
    std::fflush(stdout);
}

Window *open_choices_window() {
    Window *window = GD_OpenWindow("Choices");
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, 0, 1);
    GD_Append(window, GD_MakeSeparator("Check boxes"));
    CheckBox *fs = GD_MakeCheckBox("Full screen", &fullscreen);
    GD_Connect(fs, "changed", report_changed, const_cast<char *>("fullscreen"));
    GD_AppendAll(window, fs, GD_MakeCheckBox("Grab the mouse", &grab_mouse),
                 GD_MakeInvertedCheckBox("Allow vertical movement", &novert));
    GD_Append(window, GD_MakeSeparator("Radio buttons"));
    // The three buttons share one variable and differ in the value they stand for, so the start
    // value 1 selects "High detail".
    GD_AppendAll(window, GD_MakeRadioButton("Low detail", &detail, 0),
                 GD_MakeRadioButton("High detail", &detail, 1),
                 GD_MakeRadioButton("Ultra detail", &detail, 2));
    GD_Append(window, GD_MakeSeparator("Drop-down lists"));
    Table *t = GD_MakeTable(2);
    GD_AppendAll(t, GD_MakeLabel("Sound:"), GD_MakeDropdown(&sound_device, sound_devices, 3),
                 GD_MakeLabel("Music:"), GD_MakeDropdown(&music_device, music_devices, 4),
                 GD_MakeLabel("Skill:"), GD_MakeDropdown(&skill, skills, 3));
    GD_Append(window, t);
    return window;
}

Window *open_values_window() {
    Window *window = GD_OpenWindow("Values");
    GD_AnchorWindow(window, ANCHOR_RIGHT, ANCHOR_TOP, 79, 1);
    GD_Append(window, GD_MakeSeparator("Input boxes"));
    Table *boxes = GD_MakeTable(2);
    TextBox *name = GD_MakeTextBox(&player_name, 16);
    GD_Connect(name, "changed", report_changed, const_cast<char *>("player_name"));
    GD_AppendAll(boxes, GD_MakeLabel("Player name: "), name, GD_MakeLabel("Port:"),
                 GD_MakeIntBox(&port, 5), GD_MakeLabel("WAD file:"),
                 GD_MakeFileSelector(&wad_path, 30, "Select a WAD file", wad_extensions));
    GD_Append(window, boxes);
    GD_Append(window, GD_MakeSeparator("Spin controls"));
    Table *spinners = GD_MakeTable(2);
    GD_AppendAll(spinners, GD_MakeLabel("Volume:      "), GD_MakeIntSpinner(&volume, 0, 15),
                 GD_MakeLabel("Acceleration:"), GD_MakeFloatSpinner(&accel, 1.0f, 5.0f),
                 GD_MakeLabel("Threshold:"), GD_MakeIntSpinner(&threshold, 0, 32));
    GD_Append(window, spinners);
    return window;
}

// The row places the bottom edge of the window, and the height is that of the pane, not of the
// 60-row table inside it.
Window *open_scroll_window(int height, int row) {
    Window *window = GD_OpenWindow("Scroll pane");
    GD_AnchorWindow(window, ANCHOR_RIGHT, ANCHOR_BOTTOM, 79, row);
    Table *list = GD_MakeTable(2);
    for (int i = 0; i < 60; ++i) {
        char label[32];
        GD_FormatText(label, sizeof label, "Binding number %02d ", i + 1);
        // Ticks every third row from the first: i = 0, 3, 6 and so on, shown as numbers 01, 04,
        // 07, which makes 20 of the 60.
        bindings[i] = i % 3 == 0;
        GD_AppendAll(list, GD_MakeLabel(label), GD_MakeCheckBox("on", &bindings[i]));
    }
    GD_Append(window, GD_MakeScrollPane(0, height, list));
    return window;
}

// Returns the drop-down rather than its window, so that the caller can offer keys straight to it.
Dropdown *open_edge_window(int row, int32_t *variable, const char *title) {
    Window *window = GD_OpenWindow(title);
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, 20, row);
    Dropdown *list = GD_MakeDropdown(variable, eight, 8);
    GD_Append(window, GD_MakeRow(GD_MakeLabel("Choice:"), list));
    return list;
}

} // namespace

void GD_OpenEditingDemo(const EditingDemoChoice &choice) {
    const char *const popup = choice.popup;
    const bool edit = choice.edit;
    const bool scroll = choice.scroll;
    // Repeats the initial values above, since an earlier opening in the same process may have left
    // them changed. A new variable needs its value in both places.
    fullscreen = 1;
    grab_mouse = 0;
    novert = 0;
    detail = 1;
    sound_device = 2;
    music_device = 0;
    skill = 7;
    port = 2342;
    volume = 8;
    accel = 2.0f;
    threshold = 10;
    top_choice = 5;
    bottom_choice = 0;
    // On the first opening both pointers are null, which free accepts; later this releases the
    // texts of the previous opening.
    std::free(player_name);
    std::free(wad_path);
    player_name = dup_text("Player \xC3\xA9t\xC3\xA9");
    wad_path = dup_text("/usr/local/share/games/quillane/iwads/sarvane-registered.wad");
    GD_SetScreenTitle("glyphdeck editing widgets");
    // A pop-up choice takes precedence over scrolling, and scrolling over editing, so the options
    // do not combine.
    if (popup != nullptr) {
        // A drop-down near the top edge and one near the bottom edge; the
        // chosen one's pop-up open.
        Dropdown *top = open_edge_window(1, &top_choice, "Near the top");
        // Must be read before the second window opens and becomes the top one.
        Window *top_window = GD_TopWindow();
        Dropdown *bottom = open_edge_window(19, &bottom_choice, "Near the bottom");
        GD_PaintDesktop();
        // Any text other than "top" opens the bottom list. That window was opened last and is
        // already in front, so only the top one has to be pulled out and pushed back.
        if (std::strcmp(popup, "top") == 0) {
            GD_PullWindow(top_window);
            GD_PushWindow(top_window);
            GD_PaintDesktop();
            GD_OfferKey(top, KEY_ENTER);
        } else {
            GD_OfferKey(bottom, KEY_ENTER);
        }
    } else if (scroll) {
        Window *window = open_scroll_window(13, 20);
        GD_PaintDesktop();
        // Thirty steps through 60 rows go well beyond the 13 given as the pane's height, so the
        // table has to scroll.
        for (int i = 0; i < 30; ++i) {
            GD_OfferKey(window, KEY_DOWN);
        }
    } else {
        // The order of opening is the stacking order: the choices window, opened last, ends up in
        // front unless editing is asked for.
        open_scroll_window(4, 23);
        Window *values = open_values_window();
        open_choices_window();
        if (edit) {
            // The values window on top, with its path being typed.
            GD_PullWindow(values);
            GD_PushWindow(values);
            GD_PaintDesktop();
            // Two steps down lead from the player name past the port to the WAD file, and Enter
            // then starts editing it. A box added above the path would change the count.
            for (int i = 0; i < 2; ++i) {
                GD_OfferKey(values, KEY_DOWN);
            }
            GD_OfferKey(values, KEY_ENTER);
        }
    }
}

void GD_ForgetEditingDemo() {
    std::free(player_name);
    std::free(wad_path);
    // Cleared so that a second call, or a later GD_OpenEditingDemo, does not free the same memory
    // again.
    player_name = nullptr;
    wad_path = nullptr;
}
