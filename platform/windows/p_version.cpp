// The system's real version. GetVersionEx answers with the version a
// program's manifest declares support for (6.2 at most without one), so the
// answer comes from ntdll's RtlGetVersion, which tells the truth.
#include "platform/p_version.h"

#include <windows.h>

namespace {

using RtlGetVersionCall = LONG(WINAPI *)(OSVERSIONINFOW *);

} // namespace

bool P_PrefersTrueColour() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto call = ntdll != nullptr
                          ? reinterpret_cast<RtlGetVersionCall>(
                                reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")))
                          : nullptr;
    if (call == nullptr || call(&info) != 0) {
        return false;
    }
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 5;
}
