// The environment through the C runtime's wide call: it updates the
// runtime's wide and narrow copies, which getenv reads (SDL.dll shares this
// runtime), and the process's own block, which started programs inherit.
#include "platform/p_environment.h"

#include <cstdlib>

#include "platform/p_charset.h"

void P_SetEnvironment(const char *name, const char *value) {
    _wputenv_s(P_Utf8ToWide(name).c_str(), P_Utf8ToWide(value).c_str());
}

void P_UnsetEnvironment(const char *name) {
    // An empty value removes the variable.
    _wputenv_s(P_Utf8ToWide(name).c_str(), L"");
}
