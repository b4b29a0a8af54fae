// The data file table and level lookups live in common/, where every folder
// may reach them; this name is kept for start-up code that includes it here.
#pragma once

#include "common/d_mode.h"
