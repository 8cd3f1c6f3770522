// Against the layering: only the app reaches the SDL backend.
#include "platform/engine/sdl/SdlBackend.h"
