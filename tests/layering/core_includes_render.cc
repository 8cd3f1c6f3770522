// Against the layering: core stands below everything.
#include "platform/engine/render/Mesh.h"
