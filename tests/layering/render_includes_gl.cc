// Against the layering: render data knows nothing of GL.
#include "platform/engine/gl/GlShaders.h"
