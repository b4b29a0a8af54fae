// Changes to the program's own environment, seen by the C runtime's getenv
// (which SDL reads its settings with) and by the programs it starts.
#pragma once

// Sets `name` to `value` (UTF-8), replacing any value it had; the texts
// are copied.
void P_SetEnvironment(const char *name, const char *value);
// Removes `name` from the environment; nothing if it is not set.
void P_UnsetEnvironment(const char *name);
