// glyphdeck-demo: opens windows with every widget kind of the toolkit, and a
// window showing all 256 glyphs of the font, for looking at and for
// screenshots. Escape closes the top window; the program ends with the last.
//
//   glyphdeck-demo            the widget windows and the glyph table
//   glyphdeck-demo --glyphs   the glyph table alone

#include "glyphdeck/glyphdeck.h"
#if !defined(_WIN32)
#include "glyphdeck/term/gd_term.h"
#endif

#include <cstdio>
#include <cstring>

namespace {

// A widget that shows the 256 glyphs as a 16 x 16 grid with hexadecimal
// headings, writing the character bytes straight into the cell buffer.
struct GlyphGrid : Widget {};

void grid_measure(Widget *widget) {
    widget->w = 2 + 16 * 2;
    widget->h = 1 + 16;
}

void grid_put(int x, int y, int ch, int attr) {
    const ClipRect *clip = GD_CurrentClip();
    if (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom) {
        return;
    }
    uint8_t *cell = GD_CellBuffer() + (y * GD_COLUMNS + x) * 2;
    cell[0] = static_cast<uint8_t>(ch);
    cell[1] = static_cast<uint8_t>(attr);
}

void grid_draw(Widget *widget) {
    static const char hex[] = "0123456789ABCDEF";
    for (int col = 0; col < 16; ++col) {
        grid_put(widget->x + 2 + col * 2, widget->y, hex[col], 0x1A);
    }
    for (int row = 0; row < 16; ++row) {
        grid_put(widget->x, widget->y + 1 + row, hex[row], 0x1A);
        for (int col = 0; col < 16; ++col) {
            grid_put(widget->x + 2 + col * 2, widget->y + 1 + row, row * 16 + col, 0x1F);
        }
    }
}

void grid_destroy(Widget *) {}

const WidgetKind glyph_grid_kind = {
    GD_FocusNever, grid_measure, grid_draw, nullptr, grid_destroy, nullptr, nullptr, nullptr,
};

Widget *make_glyph_grid() {
    auto *grid = new GlyphGrid;
    GD_WidgetSetup(grid, &glyph_grid_kind);
    return grid;
}

void open_glyph_window() {
    Window *window = GD_OpenWindow("Code page 437");
    GD_Append(window, make_glyph_grid());
    GD_AnchorWindow(window, ANCHOR_LEFT, ANCHOR_TOP, 1, 2);
}

void say_pressed(Widget *widget, void *) {
    GD_ShowMessage("Pressed", "You pressed \"%s\".\nEscape closes this box.",
                   static_cast<Button *>(widget)->label.c_str());
}

void open_widget_window() {
    Window *window = GD_OpenWindow("Widgets");
    GD_AnchorWindow(window, ANCHOR_RIGHT, ANCHOR_TOP, 78, 2);
    GD_SetHelpPage(window, "https://example.invalid/glyphdeck-demo");
    GD_Append(window, GD_MakeSeparator("Labels"));
    GD_Append(window, GD_MakeLabel("A label of one line"));
    Label *centred =
        GD_MakeLabel("Centred lines,\ntwo of them: \xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\xB2");
    GD_AlignWidget(centred, ALIGN_CENTRE);
    GD_Append(window, centred);
    Label *coloured = GD_MakeLabel("Yellow ink, blinking: ");
    GD_SetLabelInk(coloured, PAL_YELLOW);
    GD_Append(window, coloured);
    GD_Append(window, GD_MakeSeparator("Buttons"));
    Table *form = GD_MakeTable(2);
    GD_AppendAll(form, GD_MakeLabel("First:"),
                 GD_MakeCallbackButton("Press me", say_pressed, nullptr), GD_MakeLabel("Second:"),
                 GD_MakeCallbackButton("Or me", say_pressed, nullptr), GD_MakeStrut(8, 0),
                 GD_EMPTY_CELL, nullptr);
    GD_Append(window, form);
    GD_Append(window,
              GD_MakeRow(GD_MakeCallbackButton("Left", say_pressed, nullptr), GD_MakeStrut(2, 1),
                         GD_MakeCallbackButton("Right", say_pressed, nullptr), nullptr));
    GD_Append(window, GD_MakeSeparator(nullptr));
    GD_Append(window, GD_MakeLabel("Box: \xE2\x94\x8C\xE2\x94\x80\xE2\x94\xAC\xE2\x95\x90"
                                   "\xE2\x95\x97 Shades: \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93"
                                   "\xE2\x96\x88"));
    GD_PutAction(window, 1, GD_MakeAction('t', "Test"));
}

// Makes one cell of the widget window blink, to show the blink attribute.
struct BlinkMark : Widget {};

void blink_measure(Widget *widget) {
    widget->w = 3;
    widget->h = 1;
}

void blink_draw(Widget *) {
    GD_SetPaper(PAL_BLACK, 1);
    GD_SetInk(PAL_BRIGHT_RED);
    GD_PrintClipped("\x03\x04\x05");
}

void blink_destroy(Widget *) {}

const WidgetKind blink_kind = {
    GD_FocusNever, blink_measure, blink_draw, nullptr, blink_destroy, nullptr, nullptr, nullptr,
};

// A periodic callback of 1 ms, as a network poll would install, that never
// changes anything: "plain" says nothing about it, "quiet" says each run
// changed nothing, "due" is installed with a period of 1 s instead and asks
// to run every 50 ms. For measuring the main loop's cost
// (tools/bench-gd-ticker.sh).
void plain_tick(void *) {}

void quiet_tick(void *) {
    GD_TickerUnchanged();
}

void due_tick(void *) {
    GD_TickerUnchanged();
    GD_TickerRunIn(50);
}

void install_ticker(const char *mode) {
    if (std::strcmp(mode, "quiet") == 0) {
        GD_SetTicker(quiet_tick, nullptr, 1);
    } else if (std::strcmp(mode, "due") == 0) {
        GD_SetTicker(due_tick, nullptr, 1000);
    } else {
        GD_SetTicker(plain_tick, nullptr, 1);
    }
}

} // namespace

// glyphdeck-demo [--glyphs] [--ticker plain|quiet|due]
int main(int argc, char **argv) {
    bool glyphs_only = false;
    const char *ticker_mode = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--glyphs") == 0) {
            glyphs_only = true;
        } else if (std::strcmp(argv[i], "--ticker") == 0 && i + 1 < argc) {
            ticker_mode = argv[++i];
        }
    }
#if !defined(_WIN32)
    GD_OfferTerminalBackend(&gd_term_backend);
#endif
    if (!GD_Start()) {
        std::fprintf(stderr, "glyphdeck-demo: cannot open the window\n");
        return 1;
    }
    GD_SetScreenTitle("glyphdeck demo");
    open_glyph_window();
    if (!glyphs_only) {
        open_widget_window();
        auto *mark = new BlinkMark;
        GD_WidgetSetup(mark, &blink_kind);
        GD_Append(GD_TopWindow(), mark);
    }
    if (ticker_mode != nullptr) {
        install_ticker(ticker_mode);
    }
    GD_RunLoop();
    GD_Stop();
    return 0;
}
