// Against the layering: the engine never includes the game.
#include "game/progress/GameConstants.h"
