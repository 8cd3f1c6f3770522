// Every constant lives in the header (see there why); this unit checks that it stands alone.
#include "game/progress/GameConstants.h"
