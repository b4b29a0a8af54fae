// The display page through a mode source of the test's own: which depths
// and modes it offers, the nearest size, the columns and the placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/display.h"
#include "setup/page_support.h"

using pagetest::CountKind;
using pagetest::FindKind;
using pagetest::Isolated;

namespace {

// What the fake machine offers: the depths it accepts and, for each, its
// modes largest first.
struct FakeMachine {
    std::vector<int> depths;
    std::vector<ScreenMode> modes;
    bool any = false;
    int current = 32;
};
FakeMachine machine;
int questions = 0; // how often the page asked the machine anything

ModeAnswer FakeList(int bpp, std::vector<ScreenMode> *modes) {
    ++questions;
    modes->clear();
    bool accepted = false;
    for (int d : machine.depths) {
        accepted = accepted || d == bpp;
    }
    if (!accepted) {
        return ModeAnswer::None;
    }
    if (machine.any) {
        return ModeAnswer::Any;
    }
    *modes = machine.modes;
    return ModeAnswer::Modes;
}
int FakeCurrent() {
    ++questions;
    return machine.current;
}
const ModeSource fake_source = {FakeList, FakeCurrent};

// The labels of the mode radio buttons shown, and the selected one.
std::vector<std::string> ModeLabels(std::string *selected = nullptr) {
    std::vector<std::string> labels;
    Window *w = GD_TopWindow();
    // The mode table is the last table of the window: depth buttons come first.
    const int count = CountKind(w, &gd_radio_kind);
    for (int i = 0; i < count; ++i) {
        auto *radio = static_cast<RadioButton *>(FindKind(w, &gd_radio_kind, i));
        if (radio->label.find('x') == std::string::npos) {
            continue;
        }
        labels.push_back(radio->label);
        if (selected != nullptr && *radio->variable == radio->value) {
            *selected = radio->label;
        }
    }
    return labels;
}

// The mode the cursor of the mode table rests on.
std::string ModeUnderCursor() {
    Window *w = GD_TopWindow();
    const int count = CountKind(w, &gd_radio_kind);
    auto *last = static_cast<RadioButton *>(FindKind(w, &gd_radio_kind, count - 1));
    auto *leaf = GD_CurrentLeaf(static_cast<Table *>(last->parent));
    return leaf != nullptr ? static_cast<RadioButton *>(leaf)->label : "";
}

void Open(const FakeMachine &m) {
    machine = m;
    SU_SetModeSource(&fake_source);
    SU_OpenDisplayPage();
}

TEST(DisplayModes, TheFullScreenFilter) {
    struct Case {
        int w, h, aspect;
        bool offered;
    };
    const Case cases[] = {
        {320, 200, 1, true},  {320, 200, 0, true},  {640, 400, 1, true},   {320, 240, 1, false},
        {320, 240, 0, true},  {800, 400, 0, false}, {1024, 400, 1, false}, {640, 480, 1, true},
        {639, 480, 0, false}, {640, 479, 0, false}, {1920, 1080, 1, true}, {400, 300, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SU_FullScreenModeOffered(c.w, c.h, c.aspect), c.offered)
            << c.w << "x" << c.h << " aspect " << c.aspect;
    }
}

TEST(DisplayModes, ColumnsAndPlacement) {
    for (auto [n, columns] : {std::pair{0, 3}, {24, 3}, {25, 4}, {40, 4}, {41, 5}, {90, 5}}) {
        EXPECT_EQ(SU_ModeColumns(n), columns) << n;
    }
    struct Case {
        int rows, depths, top;
    };
    const Case cases[] = {{1, 1, 6}, {3, 1, 6},  {3, 2, 5},  {4, 1, 6},  {4, 2, 5},
                          {6, 1, 5}, {13, 1, 1}, {11, 3, 1}, {14, 1, 1}, {12, 2, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(SU_DisplayWindowTop(c.rows, c.depths), c.top) << c.rows << " " << c.depths;
    }
}

TEST(DisplayPage, WindowedListsAndTheNearestSize) {
    Isolated(vorl, [] {
        fullscreen = 0;
        aspect_ratio_correct = 1;
        screen_width = 320;
        screen_height = 200;
        Open({{32}, {{640, 480}}});
        std::string selected;
        EXPECT_EQ(ModeLabels(&selected),
                  (std::vector<std::string>{"256x200", "320x240", "512x400", "640x480", "800x600",
                                            "960x720", "1024x800", "1280x960", "1600x1200"}));
        // Looking is not choosing: the stored size is not offered, so no
        // mode is shown chosen and the cursor waits on the nearest.
        EXPECT_EQ(selected, "");
        EXPECT_EQ(ModeUnderCursor(), "320x240");
        EXPECT_EQ(screen_width, 320);
        EXPECT_EQ(screen_height, 200);
        EXPECT_NE(pagetest::Screen().find("Window size"), std::string::npos);
        GD_DismissWindow(GD_TopWindow());

        // Without correction the stored size is the first entry: shown chosen.
        aspect_ratio_correct = 0;
        Open({{32}, {{640, 480}}});
        EXPECT_EQ(ModeLabels(&selected), (std::vector<std::string>{"320x200", "640x400", "960x600",
                                                                   "1280x800", "1600x1000"}));
        EXPECT_EQ(selected, "320x200");
        EXPECT_EQ(screen_width, 320);
        EXPECT_EQ(screen_height, 200);
    });
}

TEST(DisplayPage, FullScreenFiltersAndTogglingKeepsThePreferredSize) {
    Isolated(vorl, [] {
        fullscreen = 1;
        aspect_ratio_correct = 1;
        screen_width = 640;
        screen_height = 480;
        Open({{32},
              {{1280, 1024},
               {1024, 400},
               {800, 600},
               {800, 400},
               {640, 480},
               {320, 240},
               {320, 200}}});
        std::string selected;
        EXPECT_EQ(ModeLabels(&selected),
                  (std::vector<std::string>{"320x200", "640x480", "800x600", "1280x1024"}));
        EXPECT_EQ(selected, "640x480");
        std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Screen mode"), std::string::npos);
        // One depth only: no depth buttons.
        EXPECT_EQ(screen.find("Color depth"), std::string::npos);

        // The selected button's value is the entry's index in SDL's list,
        // counting the modes left out.
        auto *radio = static_cast<RadioButton *>(FindKind(GD_TopWindow(), &gd_radio_kind, 1));
        EXPECT_EQ(radio->label, "640x480");
        EXPECT_EQ(radio->value, 2); // smallest first: 320x200, 320x240, 640x480

        auto *full = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        GD_FocusWidget(GD_TopWindow(), full);
        pagetest::Press(SDLK_SPACE, ' ');
        ASSERT_EQ(fullscreen, 0);
        screen = pagetest::Screen();
        EXPECT_NE(screen.find("Window size"), std::string::npos);
        EXPECT_EQ(ModeLabels(&selected).size(), 9u);
        EXPECT_EQ(selected, "640x480");
        pagetest::Press(SDLK_SPACE, ' ');
        EXPECT_NE(pagetest::Screen().find("Screen mode"), std::string::npos);
        ModeLabels(&selected);
        EXPECT_EQ(selected, "640x480");
        EXPECT_EQ(screen_width, 640);
        EXPECT_EQ(screen_height, 480);

        // Correction off: 320x240 is offered as well.
        GD_DismissWindow(GD_TopWindow());
        aspect_ratio_correct = 0;
        Open({{32}, {{640, 480}, {320, 240}, {320, 200}}});
        EXPECT_EQ(ModeLabels(), (std::vector<std::string>{"320x200", "320x240", "640x480"}));
    });
}

TEST(DisplayPage, DepthsAreOfferedAndAChangeRebuildsTheModes) {
    Isolated(vorl, [] {
        fullscreen = 1;
        aspect_ratio_correct = 1;
        screen_bpp = 24; // not offered: the current depth is taken
        screen_width = 640;
        screen_height = 480;
        Open({{16, 32}, {{800, 600}, {640, 480}}, false, 32});
        // Not offered: kept, no depth shown chosen, the current depth's
        // modes listed.
        EXPECT_EQ(screen_bpp, 24);
        EXPECT_EQ(ModeLabels(), (std::vector<std::string>{"640x480", "800x600"}));
        const std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Color depth"), std::string::npos);
        EXPECT_NE(screen.find("16-bit"), std::string::npos);
        EXPECT_EQ(screen.find("24-bit"), std::string::npos);
        auto *depth16 = static_cast<RadioButton *>(FindKind(GD_TopWindow(), &gd_radio_kind, 0));
        ASSERT_EQ(depth16->label, "16-bit");
        EXPECT_EQ(*depth16->variable, -1);

        // Choosing a mode chooses the depth it was listed for.
        auto *mode800 = static_cast<RadioButton *>(FindKind(GD_TopWindow(), &gd_radio_kind, 3));
        ASSERT_EQ(mode800->label, "800x600");
        pagetest::Screen();
        gdtest::ClickCell(mode800->x + 1, mode800->y);
        EXPECT_EQ(screen_width, 800);
        EXPECT_EQ(screen_bpp, 32);
        EXPECT_EQ(*depth16->variable, 1);

        // 16-bit offers other modes on this machine.
        machine.modes = {{1024, 768}, {640, 480}, {320, 200}};
        GD_FocusWidget(GD_TopWindow(), depth16);
        pagetest::Press(SDLK_SPACE, ' ');
        EXPECT_EQ(screen_bpp, 16);
        EXPECT_EQ(ModeLabels(), (std::vector<std::string>{"320x200", "640x480", "1024x768"}));
    });
}

TEST(DisplayPage, NoDepthOrNoModeLeavesTheSettingsAlone) {
    Isolated(vorl, [] {
        fullscreen = 1;
        screen_bpp = 24;
        screen_width = 800;
        screen_height = 600;
        Open({{}, {}, false, 16});
        EXPECT_EQ(screen_bpp, 24);
        EXPECT_TRUE(ModeLabels().empty());
        EXPECT_EQ(screen_width, 800);
        EXPECT_EQ(screen_height, 600);
        GD_DismissWindow(GD_TopWindow());

        // "Any mode" gives no list either.
        Open({{24}, {}, true, 24});
        EXPECT_TRUE(ModeLabels().empty());
        EXPECT_EQ(screen_width, 800);
        EXPECT_EQ(screen_bpp, 24);
    });
}

TEST(DisplayPage, ManyModesStayOnTheScreen) {
    Isolated(vorl, [] {
        for (int depths : {1, 4}) {
            for (int n : {10, 24, 30, 45, 70, 140}) {
                std::vector<ScreenMode> modes;
                for (int i = n; i > 0; --i) {
                    modes.push_back({640 + 8 * i, 480 + 4 * i});
                }
                std::vector<int> accepted = {32};
                if (depths == 4) {
                    accepted = {8, 16, 24, 32};
                }
                fullscreen = 1;
                screen_bpp = 32;
                Open({accepted, modes});
                EXPECT_EQ(ModeLabels().size(), static_cast<size_t>(n));
                Window *w = GD_TopWindow();
                pagetest::Screen();
                EXPECT_GE(w->frame_y, 1) << n << " modes, " << depths << " depths";
                EXPECT_LE(w->frame_y + w->frame_h, 24) << n << " modes, " << depths << " depths";
                EXPECT_LE(w->frame_x + w->frame_w, 80) << n;
                auto *table =
                    static_cast<Table *>(FindKind(w, &gd_radio_kind, depths == 4 ? 4 : 0)->parent);
                EXPECT_EQ(table->columns, SU_ModeColumns(n)) << n;
                GD_DismissWindow(w);
            }
        }
    });
}

// In a terminal no display can be asked: the page lists the window sizes,
// whatever "Full screen" says, and stores only what the player picks.
TEST(DisplayPage, InATerminalOnlyTheWindowSizesAndNothingRewritten) {
    Isolated(vorl, [] {
        pagetest::StartTerminalBackEnd();

        fullscreen = 1;
        aspect_ratio_correct = 1;
        screen_bpp = 24;
        screen_width = 1280;
        screen_height = 1024;
        questions = 0;
        Open({{8, 16, 24, 32}, {{1280, 1024}, {640, 480}}});
        EXPECT_EQ(questions, 0);
        std::string selected;
        EXPECT_EQ(ModeLabels(&selected),
                  (std::vector<std::string>{"256x200", "320x240", "512x400", "640x480", "800x600",
                                            "960x720", "1024x800", "1280x960", "1600x1200"}));
        EXPECT_EQ(selected, "");
        std::string screen = pagetest::Screen();
        EXPECT_NE(screen.find("Window size"), std::string::npos);
        EXPECT_EQ(screen.find("Color depth"), std::string::npos);

        // "Full screen" is still the game's setting to change; the list and
        // the stored size stay.
        auto *full = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
        GD_FocusWidget(GD_TopWindow(), full);
        pagetest::Press(SDLK_SPACE, ' ');
        EXPECT_EQ(fullscreen, 0);
        pagetest::Press(SDLK_SPACE, ' ');
        EXPECT_EQ(fullscreen, 1);
        EXPECT_EQ(ModeLabels().size(), 9u);
        EXPECT_NE(pagetest::Screen().find("Window size"), std::string::npos);
        EXPECT_EQ(screen_width, 1280);
        EXPECT_EQ(screen_height, 1024);
        EXPECT_EQ(screen_bpp, 24);
        EXPECT_EQ(questions, 0);

        // A size the player picks is stored, the depth left alone.
        auto *size800 = static_cast<RadioButton *>(FindKind(GD_TopWindow(), &gd_radio_kind, 4));
        ASSERT_EQ(size800->label, "800x600");
        pagetest::Screen();
        gdtest::ClickCell(size800->x + 1, size800->y);
        EXPECT_EQ(screen_width, 800);
        EXPECT_EQ(screen_height, 600);
        EXPECT_EQ(screen_bpp, 24);
        gd_term_backend.stop();
    });
}

TEST(DisplayPage, AdvancedOptionsPerFamily) {
    struct Case {
        GameVariant family;
        bool graphical, envorl;
    };
    for (const Case c : {Case{vorl, false, true}, Case{sarvane, true, true},
                         Case{tamsk, true, false}, Case{orvene, true, true}}) {
        Isolated(c.family, [c] {
            Open({{32}, {{640, 480}}});
            pagetest::Press('a', 'a');
            const std::string screen = pagetest::Screen();
            EXPECT_NE(screen.find("Advanced display options"), std::string::npos);
            EXPECT_NE(screen.find("Fix aspect ratio"), std::string::npos);
            EXPECT_EQ(screen.find("Graphical startup") != std::string::npos, c.graphical);
            EXPECT_EQ(screen.find("Show ENVORL screen on exit") != std::string::npos, c.envorl);

            // Changing the correction refills the display window's list.
            fullscreen = 0;
            aspect_ratio_correct = 1;
            auto *fix = static_cast<CheckBox *>(FindKind(GD_TopWindow(), &gd_checkbox_kind));
            GD_FocusWidget(GD_TopWindow(), fix);
            pagetest::Press(SDLK_SPACE, ' ');
            EXPECT_EQ(aspect_ratio_correct, 0);
            GD_DismissWindow(GD_TopWindow());
            EXPECT_EQ(ModeLabels().front(), "320x200");
        });
    }
}

} // namespace
