/*
 * Returns at once without reading the message, so callers never wait here.
 */
#include "platform/p_dialog.h"

void P_ShowErrorBox(const char *) {}
