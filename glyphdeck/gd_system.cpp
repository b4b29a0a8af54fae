#include "glyphdeck/gd_system.h"

// The defaults of the system the toolkit is built for (gd_system_posix.cpp
// or gd_system_fallback.cpp).
extern const GD_SystemOps gd_default_system_ops;

namespace {

const GD_SystemOps *system_ops = nullptr;

} // namespace

void GD_SetSystemOps(const GD_SystemOps *ops) {
    system_ops = ops;
}

const GD_SystemOps &GD_System() {
    return system_ops != nullptr ? *system_ops : gd_default_system_ops;
}

const GD_SystemOps &GD_DefaultSystemOps() {
    return gd_default_system_ops;
}
