// A menu of the toolkit's own windows and buttons shown in the terminal it
// runs in through the terminal back end, for tools/bench-term.sh: the cells
// are drawn as the program draws them (the screen itself lives on SDL's
// dummy driver) and every pass hands them whole to the terminal back end,
// which writes only what changed. Keys from the terminal go to the window;
// q ends it. After each present the back end's figures are written to the
// file $STATS names: bytes of the last present, cells it wrote, wake-ups.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "glyphdeck/glyphdeck.h"
#include "glyphdeck/term/gd_term.h"

namespace {

const char *const items[] = {
    "Configure Display",
    "Configure Sound",
    "Configure Keyboard",
    "Configure Mouse",
    "Configure Gamepad/Joystick",
    "Compatibility",
    "Save parameters and launch VORL",
    "Start a Network Game",
    "Join a Network Game",
    "Multiplayer Configuration",
};

void WriteStats(const char *path) {
    if (path == nullptr) {
        return;
    }
    const TermStats &stats = GD_TermGetStats();
    const std::string part = std::string(path) + ".part";
    if (FILE *file = std::fopen(part.c_str(), "w")) {
        std::fprintf(file, "bytes %llu cells %llu wakeups %llu presents %llu\n",
                     static_cast<unsigned long long>(stats.last_present_bytes),
                     static_cast<unsigned long long>(stats.cells_written),
                     static_cast<unsigned long long>(stats.wakeups),
                     static_cast<unsigned long long>(stats.presents));
        std::fclose(file);
        std::rename(part.c_str(), path);
    }
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (GD_Start() != 1) {
        std::fputs("the toolkit did not start\n", stderr);
        return 1;
    }
    GD_SetScreenTitle("Quillane Vorl Setup ver 2.3.0");
    Window *menu = GD_OpenWindow("Main Menu");
    for (const char *item : items) {
        GD_Append(menu, GD_MakeButton(item));
    }
    GD_TermUseDescriptors(0, 1);
    if (gd_term_backend.start() != 1) {
        GD_Stop();
        std::fputs("the terminal back end did not start\n", stderr);
        return 1;
    }
    const char *stats_path = std::getenv("STATS");
    bool running = true;
    while (running) {
        GD_PaintDesktop();
        GD_Frame frame{GD_CellBuffer(), 0, 0, GD_COLUMNS, GD_ROWS, 0, -1, -1, -1};
        gd_term_backend.present(&frame);
        WriteStats(stats_path);
        gd_term_backend.wait(nullptr, 0, -1);
        GD_InputEvent event;
        while (running && gd_term_backend.next_event(&event) == 1) {
            if (event.type == GD_EventType::Quit ||
                (event.type == GD_EventType::Key && event.code == 'q')) {
                running = false;
            } else if (event.type == GD_EventType::Key && event.code > 0) {
                GD_WindowInput(menu, event.code);
            }
        }
    }
    gd_term_backend.stop();
    GD_Stop();
    return 0;
}
