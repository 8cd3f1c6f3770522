// Against the layering: the game never reaches the GL renderer.
#include "platform/engine/gl/GlRenderer.h"
