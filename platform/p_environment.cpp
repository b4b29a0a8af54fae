// The environment through setenv and unsetenv, which copy what they are
// given.
#include "platform/p_environment.h"

#include <cstdlib>

void P_SetEnvironment(const char *name, const char *value) {
    setenv(name, value, 1);
}

void P_UnsetEnvironment(const char *name) {
    unsetenv(name);
}
