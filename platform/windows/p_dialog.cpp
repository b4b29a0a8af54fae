// The message box of fatal errors: the system's own, with no owner window.
#include "platform/p_dialog.h"

#include "platform/p_charset.h"

#include <windows.h>

void P_ShowErrorBox(const char *message) {
    MessageBoxW(nullptr, P_Utf8ToWide(message).c_str(), L"", MB_OK);
}
