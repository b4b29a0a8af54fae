// The addresses of the windows' help pages (shared with the pages below app/).
#pragma once

#include "common/su_help.h"
