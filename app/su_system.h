// The system operations the toolkit's back ends use (glyphdeck/gd_system.h),
// handed over from the platform layer where the toolkit's own defaults are
// not the system's answers.
#pragma once

// Hands the toolkit this system's operations; called before it starts.
void SU_UseSystemOps();
