// Where the toolkit is built without its terminal back end (Windows): the
// questions the layers above ask about it have the answer "not running", and
// handing the terminal over has nothing to do.
#include "glyphdeck/term/gd_term.h"

bool GD_TermRunning() {
    return false;
}

void GD_TermHandOver() {}

void GD_TermTakeBack() {}
