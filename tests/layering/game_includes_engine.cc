// Along the layering: the game sees the engine and the kits it links.
#include "platform/engine/render/Mesh.h"
#include "platform/engine/ui/Text.h"
#include "platform/navigator/RouteGuide.h"
