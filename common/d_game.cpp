// The game being configured.
#include "common/d_game.h"

GameVariant current_family = vorl;
