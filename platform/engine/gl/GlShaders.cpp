/*
 * Holds the GLSL ES 3.00 sources for lit surfaces, the shadow map, particles and the UI, and turns
 * a vertex and fragment pair into a linked program. The lit pair has no version line and cannot
 * compile alone: LitVariantDefines makes the header that switches its parts on, and the
 * BuildProgram overload with a prefix puts it before both stages. The other pairs are complete as
 * they stand. Attribute locations are fixed in the sources, so the vertex setup has to use the
 * same numbers. A failed build gives an empty Program and the driver's log in *error.
 */
#include "platform/engine/gl/GlShaders.h"

#include <vector>

namespace engine::gl {

// The lit shaders are built in variants (see LitVariant): a surface pays per pixel only for
// what it shows, since a software rasterizer runs both sides of every branch.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// One record per instance: the model matrix, its normal matrix and the material's colour.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProjection;
#ifdef SHADOWS
uniform mat4 uLightViewProjection;
out vec4 vShadow;
#endif
#ifdef TEXTURED
uniform vec4 uUvScaleOffset;
out vec2 vUv;
#endif
#ifdef NEEDS_WORLD
out vec3 vWorld;
#endif
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
#ifdef NEEDS_WORLD
  vWorld = world.xyz;
#endif
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
#ifdef TEXTURED
  vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
#endif
  vColor = aColor * iColor;
#ifdef SHADOWS
  vShadow = uLightViewProjection * world;
#endif
  gl_Position = uViewProjection * world;
}
)";

// uLightDirection has to be of unit length, as the dot products use it unscaled. Outside the
// light's box a point counts as lit. The shadow lookup is clamped before the wrap offset is added,
// since afterwards the box's edge may lie anywhere in the map. The bias runs from 0.0015 facing
// the light to 0.0045 edge on. A point light at half its range gives 0.5 * 0.5 = 0.25 of its
// strength. Fog from 10 to 30 is half mixed in at distance 20. FLAT takes the face's normal from
// screen derivatives and turns it to the side of the interpolated one.
const char* const kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
#ifdef NEEDS_WORLD
in vec3 vWorld;
#endif
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uLightDirection;  // towards the light
uniform vec3 uLightColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef SHADOWS
in vec4 vShadow;
uniform sampler2DShadow uShadowMap;
// The map repeats and the light's box starts anywhere in it: xy where the box's corner lies, zw
// the half texels the lookup is held within, as a map that ends at the box's edge would hold it.
uniform vec4 uShadowWrap;
#endif
#ifdef POINTS
uniform int uPointCount;
uniform vec4 uPointPositionRange[4];
uniform vec3 uPointColor[4];
#endif
#ifdef FOG
uniform vec3 uCameraPosition;
uniform vec4 uFog;  // start, end, unused, unused
uniform vec3 uFogColor;
#endif
out vec4 fragColor;

#ifdef SHADOWS
float Shadow(vec3 n) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Steeper surfaces need more bias to stay free of acne.
  float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uLightDirection), 0.0));
  // One bilinear comparison: the edge fades over a texel. Four taps over 3 x 3 texels were a
  // little softer and cost a third of a shadowed frame on a software rasterizer.
  return texture(uShadowMap, vec3(clamp(p.xy, uShadowWrap.zz, uShadowWrap.ww) + uShadowWrap.xy,
                                  p.z - bias));
}
#endif

void main() {
  vec3 n = normalize(vNormal);
#ifdef FLAT
  vec3 f = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  n = dot(f, n) < 0.0 ? -f : f;
#endif
  vec4 albedo = vColor;
#ifdef TEXTURED
  albedo *= texture(uTexture, vUv);
#endif
  float direct = max(dot(n, uLightDirection), 0.0);
#ifdef SHADOWS
  if (direct > 0.0) direct *= Shadow(n);
#endif
  vec3 light = uAmbient + uLightColor * direct;
#ifdef POINTS
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPositionRange[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall;
  }
#endif
  vec3 color = albedo.rgb * light + uEmission;
#ifdef FOG
  float d = distance(vWorld, uCameraPosition);
  float t = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  color = mix(color, uFogColor, t);
#endif
  fragColor = vec4(color, albedo.a);
}
)";

// Both stages need the same result, or the outputs of one would not match the inputs of the other.
// For kLitTextured | kLitFog it is the version line, then TEXTURED, FOG and NEEDS_WORLD.
std::string LitVariantDefines(unsigned variant) {
  std::string d = "#version 300 es\n";
  if (variant & kLitShadows) d += "#define SHADOWS\n";
  if (variant & kLitTextured) d += "#define TEXTURED\n";
  if (variant & kLitFlat) d += "#define FLAT\n";
  if (variant & kLitPoints) d += "#define POINTS\n";
  if (variant & kLitFog) d += "#define FOG\n";
  // Flat normals, point lights and fog each read vWorld; a new feature that reads it has to join
  // this mask.
  if (variant & (kLitFlat | kLitPoints | kLitFog)) d += "#define NEEDS_WORLD\n";
  return d;
}

// Locations 0 and 4 to 7 mean the same as in kLitVertex, so one mesh and instance layout can feed
// both. The version directive follows the opening quote directly because GLSL ES 3.00 wants it on
// the first line.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) *
                                        vec4(aPosition, 1.0));
}
)";

// Depth is written without any shader output, but a GLES program still needs a fragment stage to
// link.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Corners arrive already placed in the world; nothing is turned towards the camera here. aCorner
// runs from -1 to 1, which the fragment stage maps to texture coordinates 0 to 1.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Without a texture the quad shows a round spot: full up to two thirds of the radius, 0.6 at 0.8,
// and gone at 1.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
uniform vec4 uColor;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uColor;
  if (uTextured) {
    c *= texture(uTexture, vCorner * 0.5 + 0.5);
  } else {
    c.a *= clamp((1.0 - length(vCorner)) * 3.0, 0.0, 1.0);
  }
  if (c.a <= 0.003) discard;
  fragColor = c;
}
)";

// Positions are pixels from the bottom left: x = 200 on a screen 800 wide becomes -0.5. Shape and
// fill are flat, so the kind reaches the equality tests exact; all vertices of a rectangle should
// carry equal values.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;     // from the rectangle's centre, in its own pixels
layout(location = 4) in vec4 aShape;     // half width, half height, corner radius, kind
layout(location = 5) in vec2 aFill;      // method (0 none, 1 across, 2 up, 3 radial), amount
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec2 vFill;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  vFill = aFill;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Glyphs take their coverage from the red channel and skip shape and fill. For the rest, d is the
// signed distance to the rounded edge, negative inside: with half size 50 x 20 and radius 8, the
// point (50, 0) gives q = (8, -12) and d = 0, so alpha is halved there and the edge fades over one
// pixel. The radial angle is atan(x, y), x first, so it starts at the top and grows clockwise; an
// amount of 0.25 keeps the upper right quarter.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec2 vFill;
uniform sampler2D uTexture;
out vec4 fragColor;
const float kGlyph = 1.0, kImage = 2.0;
const float kHorizontal = 1.0, kVertical = 2.0, kRadial = 3.0;
void main() {
  vec4 c = vColor;
  if (vShape.w == kGlyph) {
    c.a *= texture(uTexture, vUv).r;
  } else {
    if (vShape.w == kImage) c *= texture(uTexture, vUv);
    vec2 half_ = vShape.xy;
    float r = min(vShape.z, min(half_.x, half_.y));
    vec2 q = abs(vLocal) - half_ + r;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
    // Fills keep the full rounded shape and cut it: from the left, from the bottom, or
    // clockwise from the top, as a clock's sweep runs.
    if (vFill.x == kHorizontal && vLocal.x + half_.x > vFill.y * 2.0 * half_.x) discard;
    if (vFill.x == kVertical && vLocal.y + half_.y > vFill.y * 2.0 * half_.y) discard;
    if (vFill.x == kRadial && vFill.y < 1.0) {
      float a = atan(vLocal.x, vLocal.y);
      if (a < 0.0) a += 6.2831853;
      if (a > vFill.y * 6.2831853) discard;
    }
  }
  if (c.a <= 0.002) discard;
  fragColor = c;
}
)";

namespace {

// Writes *log only on failure, and then returns an empty Shader for the caller to test.
Shader Compile(GLenum type, const char* source, std::string* log) {
  Shader s(glCreateShader(type));
  glShaderSource(s.id(), 1, &source, nullptr);
  glCompileShader(s.id());
  GLint ok = 0;
  glGetShaderiv(s.id(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s.id(), GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so the text still ends properly when the driver has no log to
    // give.
    std::vector<char> text(static_cast<size_t>(len > 0 ? len : 1));
    glGetShaderInfoLog(s.id(), static_cast<GLsizei>(text.size()), nullptr, text.data());
    *log = text.data();
    return {};
  }
  return s;
}

}  // namespace

// Stops at the first stage that fails, so *error names just that one; on success it is left
// untouched.
Program BuildProgram(const char* name, const char* vertex, const char* fragment,
                     std::string* error) {
  std::string log;
  Shader vs = Compile(GL_VERTEX_SHADER, vertex, &log);
  if (!vs) {
    *error = std::string("the ") + name + " vertex shader does not compile: " + log;
    return {};
  }
  Shader fs = Compile(GL_FRAGMENT_SHADER, fragment, &log);
  if (!fs) {
    *error = std::string("the ") + name + " fragment shader does not compile: " + log;
    return {};
  }
  Program p = Program::Make();
  glAttachShader(p.id(), vs.id());
  glAttachShader(p.id(), fs.id());
  // Mismatches between the stages, such as an input the vertex shader never writes, show up only
  // here.
  glLinkProgram(p.id());
  GLint ok = 0;
  glGetProgramiv(p.id(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p.id(), GL_INFO_LOG_LENGTH, &len);
    std::vector<char> text(static_cast<size_t>(len > 0 ? len : 1));
    glGetProgramInfoLog(p.id(), static_cast<GLsizei>(text.size()), nullptr, text.data());
    *error = std::string("the ") + name + " shaders do not link: " + text.data();
    return {};
  }
  // The linked program no longer needs the shader objects, and GL keeps a deleted shader alive
  // while it is attached.
  glDetachShader(p.id(), vs.id());
  glDetachShader(p.id(), fs.id());
  return p;
}

Program BuildProgram(const char* name, const std::string& prefix, const char* vertex,
                     const char* fragment, std::string* error) {
  // Named strings, as the pointers from c_str() have to stay valid until the build returns.
  const std::string vs = prefix + vertex, fs = prefix + fragment;
  return BuildProgram(name, vs.c_str(), fs.c_str(), error);
}

}  // namespace engine::gl
