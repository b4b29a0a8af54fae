// Windows gives no program the whole keyboard short of a system-wide hook,
// which this program does not install: there is never a grab.
#include "platform/p_keyboard.h"

int P_GrabKeyboard() {
    return 0;
}

void P_ReleaseKeyboard() {}
