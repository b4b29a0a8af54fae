// glyphdeck-editing-demo: opens windows with every editing widget of the
// toolkit, for looking at and for screenshots. Escape closes the top window;
// the program ends with the last.
//
//   glyphdeck-editing-demo                 the editing windows
//   glyphdeck-editing-demo --popup top     ... with the top drop-down open
//   glyphdeck-editing-demo --popup bottom  ... with the bottom drop-down open
//   glyphdeck-editing-demo --edit          ... with the path box being edited
//   glyphdeck-editing-demo --scroll        a scroll pane around a long table

#include "glyphdeck/demo/gd_editing_demo.h"
#include "glyphdeck/glyphdeck.h"
#if !defined(_WIN32)
#include "glyphdeck/term/gd_term.h"
#endif

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    EditingDemoChoice choice;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--popup") == 0 && i + 1 < argc) {
            choice.popup = argv[++i];
        } else if (std::strcmp(argv[i], "--edit") == 0) {
            choice.edit = true;
        } else if (std::strcmp(argv[i], "--scroll") == 0) {
            choice.scroll = true;
        }
    }
#if !defined(_WIN32)
    GD_OfferTerminalBackend(&gd_term_backend);
#endif
    if (GD_Start() != 1) {
        std::fprintf(stderr, "glyphdeck-editing-demo: cannot start the screen\n");
        return 1;
    }
    GD_OpenEditingDemo(choice);
    GD_RunLoop();
    GD_Stop();
    GD_ForgetEditingDemo();
    return 0;
}
