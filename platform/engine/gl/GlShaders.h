#pragma once
// The backend's shader programs, as GLSL ES 3.00 source, and their compiling.

#include <string>

#include "platform/engine/gl/GlObjects.h"

namespace engine::gl {

// Lit surfaces: one directional light with a shadow map, up to kMaxPointLights point lights,
// ambient, distance fog, flat shading from screen-space derivatives, vertex colour and texture.
// Instanced: each instance brings its model and normal matrices and its colour. The sources have
// no #version line: LitVariantDefines gives it, with the switches of one variant.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
inline constexpr int kMaxPointLights = 4;
enum LitVariant : unsigned {
  kLitShadows = 1,   // receives the shadow map
  kLitTextured = 2,  // samples the main texture
  kLitFlat = 4,      // lit by the face normal from derivatives (a smooth mesh in a flat material)
  kLitPoints = 8,    // point lights on
  kLitFog = 16,      // distance fog
  kLitVariantCount = 32,
};
std::string LitVariantDefines(unsigned variant);
// Depth only, from the light; instanced as the lit shaders are.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Camera-facing particle quads; a material without a texture gives soft round dots.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// The UI: rounded rectangles by distance to their edge, textured images, glyphs from the font
// atlas's coverage, radial fills.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// A linked program, or an empty one with *error holding the compiler's or linker's log.
Program BuildProgram(const char* name, const char* vertex, const char* fragment,
                     std::string* error);
// The same, with `prefix` (the #version line and defines) before each source.
Program BuildProgram(const char* name, const std::string& prefix, const char* vertex,
                     const char* fragment, std::string* error);

}  // namespace engine::gl
