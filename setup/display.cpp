#include "setup/display.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "common/d_game.h"
#include "common/m_misc.h"
#include "common/su_help.h"
#include "config/m_config.h"
#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"
#include "platform/p_environment.h"
#include "platform/p_version.h"

int autoadjust_video_settings = 1;
int aspect_ratio_correct = 1;
int fullscreen = 1;
int screen_width = 320;
int screen_height = 200;
int screen_bpp = 0;
int startup_delay = 1000;
char *video_driver = M_DupString("");
char *window_position = M_DupString("");
int usegamma = 0;
int png_screenshots = 0;
int show_envorl = 1;
int show_diskicon = 1;
int graphical_startup = 1;

void SU_AttachDisplaySettings() {
    M_AttachIntVariable("autoadjust_video_settings", &autoadjust_video_settings);
    M_AttachIntVariable("aspect_ratio_correct", &aspect_ratio_correct);
    M_AttachIntVariable("fullscreen", &fullscreen);
    M_AttachIntVariable("screen_width", &screen_width);
    M_AttachIntVariable("screen_height", &screen_height);
    M_AttachIntVariable("screen_bpp", &screen_bpp);
    M_AttachIntVariable("startup_delay", &startup_delay);
    M_AttachStringVariable("video_driver", &video_driver);
    M_AttachStringVariable("window_position", &window_position);
    M_AttachIntVariable("usegamma", &usegamma);
    M_AttachIntVariable("png_screenshots", &png_screenshots);

    if (current_family != tamsk) {
        M_AttachIntVariable("show_envorl", &show_envorl);
    }
    if (current_family == vorl || current_family == orvene) {
        M_AttachIntVariable("show_diskicon", &show_diskicon);
    }
    if (current_family != vorl) {
        M_AttachIntVariable("graphical_startup", &graphical_startup);
    }

    if (P_PrefersTrueColour()) {
        screen_bpp = 32;
    }
}

namespace {

// ASCII letters compared without their case, as SDL names its drivers.
bool SameDriverName(const char *a, const char *b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    return *a == *b;
}

// The SDL 1.2 interface on a newer SDL (its versions start at 1.2.50) also
// has the Wayland driver.
bool SdlHasWayland() {
    const SDL_version *linked = SDL_Linked_Version();
    return linked != nullptr && linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

} // namespace

bool SU_DriverShowsAWindow(const char *name, bool sdl_has_wayland) {
    return SameDriverName(name, "x11") || (sdl_has_wayland && SameDriverName(name, "wayland"));
}

int SU_SetVideoDriver() {
    static bool checked = false;
    static bool user_chose = false;
    if (!checked) {
        checked = true;
        const char *named = getenv("SDL_VIDEODRIVER");
        user_chose = named != nullptr && named[0] != '\0';
    }
    if (user_chose || video_driver == nullptr || video_driver[0] == '\0') {
        return 0;
    }
    // The setting is the game's: one that would start this tool without a
    // window it could be changed back in (dummy, or another system's) stays
    // in the file for the game and is not applied here.
    if (!SU_DriverShowsAWindow(video_driver, SdlHasWayland())) {
        return 0;
    }
    P_SetEnvironment("SDL_VIDEODRIVER", video_driver);
    return 1;
}

namespace {

struct DepthEntry {
    const char *name;
    int bpp;
};
constexpr DepthEntry depth_table[] = {{"8-bit", 8}, {"16-bit", 16}, {"24-bit", 24}, {"32-bit", 32}};

constexpr ScreenMode windowed_corrected[] = {{256, 200},  {320, 240},  {512, 400},
                                             {640, 480},  {800, 600},  {960, 720},
                                             {1024, 800}, {1280, 960}, {1600, 1200}};
constexpr ScreenMode windowed_plain[] = {
    {320, 200}, {640, 400}, {960, 600}, {1280, 800}, {1600, 1000}};

ModeAnswer SdlListModes(int bpp, std::vector<ScreenMode> *modes) {
    SDL_PixelFormat format{};
    format.BitsPerPixel = static_cast<Uint8>(bpp);
    format.BytesPerPixel = static_cast<Uint8>((bpp + 7) / 8);
    SDL_Rect **rects = SDL_ListModes(&format, SDL_FULLSCREEN);
    modes->clear();
    if (rects == nullptr) {
        return ModeAnswer::None;
    }
    if (rects == reinterpret_cast<SDL_Rect **>(-1)) {
        return ModeAnswer::Any;
    }
    for (int i = 0; rects[i] != nullptr; ++i) {
        modes->push_back({rects[i]->w, rects[i]->h});
    }
    return ModeAnswer::Modes;
}

int SdlCurrentBpp() {
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    return info != nullptr && info->vfmt != nullptr ? info->vfmt->BitsPerPixel : 0;
}

constexpr ModeSource sdl_modes = {SdlListModes, SdlCurrentBpp};
const ModeSource *mode_source = &sdl_modes;

// The page's state, kept while the program runs.
// Set when the page opens: the toolkit runs in a terminal, where no display
// can be asked for its modes. The page then lists the window sizes only,
// whatever "Full screen" says, and stores nothing the player did not pick.
bool windowed_only = false;
std::vector<int> supported_depths; // indices into depth_table
int depth_index = 0;               // -1: the stored depth is not offered
// The depth whose full-screen modes are listed: the stored one when it is
// offered, otherwise the one SDL runs at, otherwise the first offered.
int listed_bpp = 0;
std::vector<ScreenMode> fullscreen_modes; // smallest first
bool fullscreen_modes_built = false;
int mode_index = -1;
ScreenMode preferred = {0, 0};
bool preferred_set = false;

// Widgets of the open display window.
Window *display_window = nullptr;
Separator *mode_separator = nullptr;
ScrollPane *mode_pane = nullptr;
Table *mode_table = nullptr;

// Opening the page only looks: the stored depth is left as it is, and when
// it is not offered no depth is shown chosen.
void BuildSupportedDepths() {
    supported_depths.clear();
    std::vector<ScreenMode> scratch;
    for (int i = 0; i < 4 && !windowed_only; ++i) {
        if (mode_source->list_modes(depth_table[i].bpp, &scratch) != ModeAnswer::None) {
            supported_depths.push_back(i);
        }
    }
    listed_bpp = screen_bpp;
    if (supported_depths.empty()) {
        // Nothing to choose from: the list shows "8-bit".
        supported_depths.push_back(0);
        depth_index = 0;
        return;
    }
    auto find = [](int bpp) {
        for (size_t k = 0; k < supported_depths.size(); ++k) {
            if (depth_table[supported_depths[k]].bpp == bpp) {
                return static_cast<int>(k);
            }
        }
        return -1;
    };
    depth_index = find(screen_bpp);
    if (depth_index >= 0) {
        return;
    }
    int shown = find(mode_source->current_bpp());
    if (shown < 0) {
        shown = 0;
    }
    listed_bpp = depth_table[supported_depths[static_cast<size_t>(shown)]].bpp;
}

void BuildFullScreenModes() {
    std::vector<ScreenMode> modes;
    if (windowed_only || mode_source->list_modes(listed_bpp, &modes) != ModeAnswer::Modes) {
        modes.clear();
    }
    fullscreen_modes.assign(modes.rbegin(), modes.rend());
    fullscreen_modes_built = true;
}

// Whether the mode table lists full-screen modes.
bool ListingFullScreen() {
    return fullscreen && !windowed_only;
}

// The entries of the list the mode table shows.
const ScreenMode *SourceList(int *count) {
    if (ListingFullScreen()) {
        if (!fullscreen_modes_built) {
            BuildFullScreenModes();
        }
        *count = static_cast<int>(fullscreen_modes.size());
        return fullscreen_modes.data();
    }
    if (aspect_ratio_correct) {
        *count = static_cast<int>(std::size(windowed_corrected));
        return windowed_corrected;
    }
    *count = static_cast<int>(std::size(windowed_plain));
    return windowed_plain;
}

bool Offered(const ScreenMode &mode) {
    return !ListingFullScreen() || SU_FullScreenModeOffered(mode.w, mode.h, aspect_ratio_correct);
}

// A full-screen mode the player chose is one of the listed depth.
void StoreListedDepth() {
    if (!ListingFullScreen() || screen_bpp == listed_bpp) {
        return;
    }
    screen_bpp = listed_bpp;
    for (size_t k = 0; k < supported_depths.size(); ++k) {
        if (depth_table[supported_depths[k]].bpp == listed_bpp) {
            depth_index = static_cast<int>(k);
        }
    }
}

void ModeSelected(Widget *, void *data) {
    const auto *mode = static_cast<const ScreenMode *>(data);
    screen_width = mode->w;
    screen_height = mode->h;
    preferred = *mode;
    StoreListedDepth();
}

// The most rows of modes the window shows before the table scrolls, so
// that it stays between the title line and the status line.
int VisibleModeRows() {
    return supported_depths.size() > 1 ? 13 : 15;
}

// Whether filling the mode table stores the mode it chooses: only when the
// player changed what is stored (full screen, the depth), never when the
// page is opened or the list merely looks different (the correction).
enum class Fill { Look, Store };

void FillModeTable(Fill fill) {
    int count = 0;
    const ScreenMode *list = SourceList(&count);
    int offered = 0;
    for (int i = 0; i < count; ++i) {
        offered += Offered(list[i]) ? 1 : 0;
    }

    GD_EmptyTable(mode_table);
    const int columns = SU_ModeColumns(offered);
    GD_ChangeColumnCount(mode_table, columns);
    GD_FixColumnWidths(mode_table, 14, 14, 14, 14, 14);

    int chosen = -1;
    int stored = -1;
    RadioButton *nearest = nullptr;
    long best = 0;
    for (int i = 0; i < count; ++i) {
        if (!Offered(list[i])) {
            continue;
        }
        char label[15];
        M_FormatBounded(label, sizeof label, "%ix%i", list[i].w, list[i].h);
        RadioButton *radio = GD_MakeRadioButton(label, &mode_index, i);
        GD_Connect(radio, "selected", ModeSelected, const_cast<ScreenMode *>(&list[i]));
        GD_Append(mode_table, radio);
        if (list[i].w == screen_width && list[i].h == screen_height && stored < 0) {
            stored = i;
        }
        const long dw = preferred.w - list[i].w;
        const long dh = preferred.h - list[i].h;
        const long distance = dw * dw + dh * dh;
        if (chosen < 0 || distance < best) {
            chosen = i;
            best = distance;
            nearest = radio;
        }
    }
    if (fill == Fill::Store) {
        mode_index = chosen;
        if (chosen >= 0) {
            screen_width = list[chosen].w;
            screen_height = list[chosen].h;
            StoreListedDepth();
        }
    } else {
        // The stored size is shown chosen only when it is offered; the
        // cursor of the list waits on the nearest one.
        mode_index = stored;
    }
    if (nearest != nullptr) {
        GD_FocusWidget(mode_table, nearest);
    }

    const int rows = (offered + columns - 1) / columns;
    const int visible = VisibleModeRows();
    mode_pane->fit_h = rows > visible ? 0 : 1;
    mode_pane->view_h = rows > visible ? visible : rows;
    mode_pane->scroll_y = 0;
    GD_AnchorWindow(display_window, ANCHOR_HCENTRE, ANCHOR_TOP, 40,
                    SU_DisplayWindowTop(rows, static_cast<int>(supported_depths.size())));
}

void RelabelModeSeparator() {
    GD_RelabelSeparator(mode_separator, ListingFullScreen() ? "Screen mode" : "Window size");
}

void FullScreenChanged(Widget *, void *) {
    RelabelModeSeparator();
    // Where the list stays the same, so does the stored size.
    FillModeTable(windowed_only ? Fill::Look : Fill::Store);
}

void DepthSelected(Widget *, void *) {
    screen_bpp = depth_table[supported_depths[static_cast<size_t>(depth_index)]].bpp;
    listed_bpp = screen_bpp;
    BuildFullScreenModes();
    FillModeTable(Fill::Store);
}

void AspectChanged(Widget *, void *) {
    if (mode_table != nullptr) {
        FillModeTable(Fill::Look);
    }
}

void OpenAdvanced(Widget *, void *) {
    Window *window = GD_OpenWindow("Advanced display options");
    GD_SetHelpPage(window, SU_HelpAddress("setup-display"));
    GD_FixColumnWidths(window, 35);
    CheckBox *aspect = GD_MakeCheckBox("Fix aspect ratio", &aspect_ratio_correct);
    GD_Connect(aspect, "changed", AspectChanged, nullptr);
    GD_Append(window, aspect);
    if (current_family != vorl) {
        GD_Append(window, GD_MakeCheckBox("Graphical startup", &graphical_startup));
    }
    if (current_family != tamsk) {
        GD_Append(window, GD_MakeCheckBox("Show ENVORL screen on exit", &show_envorl));
    }
}

void DisplayClosed(Widget *, void *) {
    display_window = nullptr;
    mode_separator = nullptr;
    mode_pane = nullptr;
    mode_table = nullptr;
}

} // namespace

void SU_SetModeSource(const ModeSource *source) {
    mode_source = source != nullptr ? source : &sdl_modes;
    fullscreen_modes_built = false;
}

bool SU_FullScreenModeOffered(int w, int h, int aspect_correct) {
    if ((w == 320 && h == 200) || (w == 640 && h == 400)) {
        return true;
    }
    if (w == 320 && h == 240 && !aspect_correct) {
        return true;
    }
    return w >= 640 && h >= 480;
}

int SU_ModeColumns(int n) {
    if (n <= 24) {
        return 3;
    }
    return n <= 40 ? 4 : 5;
}

int SU_DisplayWindowTop(int rows, int depths) {
    if (rows <= 3) {
        return depths <= 1 ? 6 : 5;
    }
    if (depths > 1) {
        rows += 2;
    }
    return rows <= 13 ? 8 - (rows + 1) / 2 : 1;
}

void SU_OpenDisplayPage() {
    windowed_only = GD_TermRunning();
    BuildSupportedDepths();
    BuildFullScreenModes();
    if (!preferred_set) {
        preferred = {screen_width, screen_height};
        preferred_set = true;
    }

    Window *window = GD_OpenWindow("Display Configuration");
    GD_SetHelpPage(window, SU_HelpAddress("setup-display"));
    display_window = window;

    CheckBox *full = GD_MakeCheckBox("Full screen", &fullscreen);
    GD_Connect(full, "changed", FullScreenChanged, nullptr);
    GD_Append(window, full);

    if (supported_depths.size() > 1) {
        GD_Append(window, GD_MakeSeparator("Color depth"));
        Table *depths = GD_MakeTable(4);
        for (size_t k = 0; k < supported_depths.size(); ++k) {
            RadioButton *radio = GD_MakeRadioButton(depth_table[supported_depths[k]].name,
                                                    &depth_index, static_cast<int>(k));
            GD_Connect(radio, "selected", DepthSelected, nullptr);
            GD_Append(depths, radio);
        }
        GD_Append(window, depths);
    }

    mode_separator = GD_MakeSeparator(nullptr);
    GD_Append(window, mode_separator);
    mode_table = GD_MakeTable(3);
    mode_pane = GD_MakeScrollPane(0, 0, mode_table);
    GD_Append(window, mode_pane);
    RelabelModeSeparator();
    FillModeTable(Fill::Look);

    WindowAction *advanced = GD_MakeAction('a', "Advanced");
    GD_Connect(advanced, "pressed", OpenAdvanced, nullptr);
    GD_PutAction(window, 1, advanced);
    GD_Connect(window, "closed", DisplayClosed, nullptr);
}
