// Registry reads: this platform has no registry, so every value is missing.
#include "platform/p_registry.h"

char *P_ReadRegistryText(RegistryRoot, const char *, const char *) {
    return nullptr;
}
