#include "platform/p_desktop.h"

#include "platform/p_charset.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// ToUnicodeEx's flag that leaves the keyboard's state (a pending dead key)
// as it was, which systems before Windows 10 version 1607 ignore.
constexpr UINT TO_UNICODE_KEEP_STATE = 0x4;

// After a wait that one handle ended, the others that are signalled as well:
// the caller takes them all in one pass. The handle the wait returned is
// ready already; an auto-reset event among the others is reset by the look,
// and reported.
bool MarkReady(void *const *handles, int *ready, DWORD count, DWORD first) {
    bool any = false;
    for (DWORD i = 0; i < count; ++i) {
        if (i == first) {
            ready[i] = 1;
            any = true;
            continue;
        }
        const DWORD state = WaitForSingleObject(handles[i], 0);
        if (state == WAIT_OBJECT_0 || state == WAIT_ABANDONED) {
            ready[i] = 1;
            any = true;
        } else if (state == WAIT_FAILED) {
            ready[i] = -1;
        }
    }
    return any;
}

// The DPI the system gives through GetDpiForSystem, which Windows 10
// version 1607 brought; 0 where it has none.
UINT SystemDpi() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (user == nullptr) {
        return 0;
    }
    using DpiForSystem = UINT(WINAPI *)();
    const auto call = reinterpret_cast<DpiForSystem>(
        reinterpret_cast<void (*)()>(GetProcAddress(user, "GetDpiForSystem")));
    return call != nullptr ? call() : 0;
}

} // namespace

int P_WaitForHandles(void *const *handles, int *ready, int count, bool messages, int timeout_ms) {
    for (int i = 0; i < count; ++i) {
        ready[i] = 0;
    }
    // MsgWaitForMultipleObjectsEx takes one handle fewer than the wait
    // without the message queue.
    const DWORD limit_handles = messages ? MAXIMUM_WAIT_OBJECTS - 1 : MAXIMUM_WAIT_OBJECTS;
    const DWORD n = std::min(static_cast<DWORD>(std::max(count, 0)), limit_handles);
    const DWORD limit = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    auto *list = reinterpret_cast<const HANDLE *>(handles);
    DWORD result;
    if (messages) {
        // Input that came after the queue was last looked at ends the wait
        // even though an earlier look saw the queue's other messages.
        result = MsgWaitForMultipleObjectsEx(n, list, limit, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else if (n == 0) {
        Sleep(limit);
        return P_WAIT_TIMEOUT;
    } else {
        result = WaitForMultipleObjects(n, list, FALSE, limit);
    }
    if (result == WAIT_TIMEOUT) {
        return P_WAIT_TIMEOUT;
    }
    if (messages && result == WAIT_OBJECT_0 + n) {
        return P_WAIT_MESSAGES;
    }
    DWORD first = n; // none: the wait failed, for an invalid handle
    if (result < WAIT_OBJECT_0 + n) {
        first = result - WAIT_OBJECT_0;
    } else if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + n) {
        first = result - WAIT_ABANDONED_0;
    }
    return MarkReady(handles, ready, n, first) ? P_WAIT_HANDLE : P_WAIT_TIMEOUT;
}

int P_ScreenDpi() {
    if (const UINT dpi = SystemDpi(); dpi > 0) {
        return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return -1;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : -1;
}

int P_OpenAddress(const char *address) {
    const std::wstring wide = P_Utf8ToWide(address != nullptr ? address : "");
    if (wide.empty()) {
        return 0;
    }
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Above 32 is success; the value is no real instance handle.
    return reinterpret_cast<INT_PTR>(result) > 32 ? 1 : 0;
}

int P_ReplaceCrtFile(const char *from, const char *to) {
    // The narrow call: the paths are the C runtime's, in the ANSI code page.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0 ? 1 : 0;
}

unsigned P_LayoutCharacter(int scancode) {
    if (scancode <= 0 || scancode > 0x7F) {
        return 0;
    }
    HKL layout = GetKeyboardLayout(0);
    const UINT key = MapVirtualKeyExW(static_cast<UINT>(scancode), MAPVK_VSC_TO_VK_EX, layout);
    if (key == 0) {
        return 0;
    }
    BYTE no_modifiers[256] = {};
    WCHAR typed[4] = {};
    const int length = ToUnicodeEx(key, static_cast<UINT>(scancode), no_modifiers, typed, 4,
                                   TO_UNICODE_KEEP_STATE, layout);
    if (length < 0) {
        // A dead key. Where the flag above is not known the key is now
        // pending: pressing it once more types it and clears it.
        ToUnicodeEx(key, static_cast<UINT>(scancode), no_modifiers, typed, 4, TO_UNICODE_KEEP_STATE,
                    layout);
        return 0;
    }
    const unsigned character = typed[0];
    const bool one_character = length == 1 && (character < 0xD800 || character > 0xDFFF);
    return one_character && character >= 0x20 && character != 0x7F ? character : 0;
}
