#include "platform/engine/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "platform/engine/core/Log.h"
#include "platform/engine/gl/GlObjects.h"
#include "platform/engine/gl/GlShaders.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace engine {

namespace {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  size_t vertexCount = 0;
  size_t indexCount = 0;
  // Every triangle's corners carry one normal: lighting by derivatives would give the same.
  bool flat = false;
  gl::VertexArray vao;
  gl::Buffer vertices;
  gl::Buffer indices;
};

struct GpuTexture {
  std::weak_ptr<const Texture> source;
  gl::Texture texture;
};

struct ParticleVertex {
  Vector3 position;
  Vector2 corner;
  Color32 color;
};

struct UiVertex {
  Vector2 position;
  Vector2 uv;
  Color32 color;
  Vector2 local;
  float shape[4];  // half width, half height, corner radius, kind
  Vector2 fill;    // method, amount
};

constexpr float kUiRect = 0, kUiGlyph = 1, kUiImage = 2;

// What each instance of a lit or shadow draw brings (attributes 4 to 11).
struct InstanceRecord {
  float model[16];
  float normal[9];
  float color[4];
};
constexpr GLuint kInstanceAttribute = 4;

struct LitUniforms {
  GLint viewProjection, lightViewProjection, uvScaleOffset, emission, texture, ambient,
      lightDirection, lightColor, shadowMap, shadowWrap, pointCount, pointPositionRange, pointColor,
      cameraPosition, fog, fogColor;
};

struct LitProgram {
  gl::Program program;
  LitUniforms u{};
  bool failed = false;
  bool located = false;
  uint64_t stamp = 0;  // the pass whose uniforms it holds
};

// A triangle list whose every triangle has one normal at all three corners.
bool IsFlat(const Mesh& mesh) {
  const auto& v = mesh.vertices;
  const auto& idx = mesh.indices;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) return false;
    const Vector3 a = v[idx[t]].normal, b = v[idx[t + 1]].normal, c = v[idx[t + 2]].normal;
    if (!(a == b) || !(a == c)) return false;
  }
  return true;
}

Matrix4x4 Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 m;
  m(0, 0) = 2 / (r - l);
  m(1, 1) = 2 / (t - b);
  m(2, 2) = -2 / (f - n);
  m(0, 3) = -(r + l) / (r - l);
  m(1, 3) = -(t + b) / (t - b);
  m(2, 3) = -(f + n) / (f - n);
  return m;
}

// The inverse transpose of the upper 3 x 3, so that normals stay normal under uneven scale.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
  const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
  const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
  const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-12f) det = 1e-12f;
  const float s = 1 / det;
  // Column-major cofactor matrix over the determinant is the inverse transpose.
  out[0] = A * s, out[1] = B * s, out[2] = C * s;
  out[3] = -(b * i - c * h) * s, out[4] = (a * i - c * g) * s, out[5] = -(a * h - b * g) * s;
  out[6] = (b * f - c * e) * s, out[7] = -(a * f - c * d) * s, out[8] = (a * e - b * d) * s;
}

// The six planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection matrix.
std::array<std::array<float, 4>, 6> FrustumPlanes(const Matrix4x4& m) {
  std::array<std::array<float, 4>, 6> planes{};
  for (int i = 0; i < 3; ++i)
    for (int side = 0; side < 2; ++side) {
      auto& p = planes[static_cast<size_t>(i * 2 + side)];
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[static_cast<size_t>(c)] = m(3, c) + sign * m(i, c);
    }
  return planes;
}

bool Intersects(const std::array<std::array<float, 4>, 6>& planes, const Bounds& b) {
  for (const auto& p : planes) {
    const float reach = std::fabs(p[0]) * b.extents.x + std::fabs(p[1]) * b.extents.y +
                        std::fabs(p[2]) * b.extents.z;
    if (p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3] + reach < 0) return false;
  }
  return true;
}

// Texels of the shadow map's grid, which is fixed to the world in the light's space: texel
// (x, y) covers light-space [x, x + 1) * size and lives at ((x - x0) mod N, (y - y0) mod N) of
// the map, x0 and y0 the box's first texel when the map was last drawn whole.
struct TexelRect {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the end
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
  bool Overlaps(const TexelRect& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  TexelRect Clip(const TexelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  TexelRect Join(const TexelRect& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

int64_t FloorMod(int64_t a, int64_t n) {
  const int64_t m = a % n;
  return m < 0 ? m + n : m;
}

// Light-space texel index of a coordinate, held in range so that no bound of a huge or broken
// item overflows.
int64_t TexelIndex(double v) {
  return std::isnan(v) ? 0 : static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

// What makes a caster's depths in the shadow map: an item that keeps it from frame to frame has
// drawn the same texels.
uint64_t CasterKey(const DrawList::Item& item) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  const Mesh* mesh = item.mesh.get();
  const size_t counts[2] = {mesh->vertices.size(), mesh->indices.size()};
  mix(&mesh, sizeof mesh);
  mix(counts, sizeof counts);
  mix(&item.submesh, sizeof item.submesh);
  mix(item.localToWorld.data(), 16 * sizeof(float));
  return h;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The next mip level of a w x h image, half as wide and high (at least 1): each texel the mean of
// the 2 x 2 it covers (of the 2 x 1 or 1 x 2 once a side is down to 1); an odd last row or column
// is left out, as a box-filtered glGenerateMipmap may.
std::vector<Color32> HalfSize(const std::vector<Color32>& src, int w, int h) {
  const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
  std::vector<Color32> out(static_cast<size_t>(hw) * static_cast<size_t>(hh));
  const auto at = [&](int x, int y) -> const Color32& {
    return src[static_cast<size_t>(std::min(y, h - 1)) * static_cast<size_t>(w) +
               static_cast<size_t>(std::min(x, w - 1))];
  };
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x) {
      const int x0 = w > 1 ? 2 * x : 0, y0 = h > 1 ? 2 * y : 0;
      const int x1 = w > 1 ? x0 + 1 : x0, y1 = h > 1 ? y0 + 1 : y0;
      const Color32 &a = at(x0, y0), &b = at(x1, y0), &c = at(x0, y1), &d = at(x1, y1);
      const auto mean = [](int p, int q, int r, int t) {
        return static_cast<uint8_t>((p + q + r + t + 2) / 4);
      };
      out[static_cast<size_t>(y) * static_cast<size_t>(hw) + static_cast<size_t>(x)] = {
          mean(a.r, b.r, c.r, d.r), mean(a.g, b.g, c.g, d.g), mean(a.b, b.b, c.b, d.b),
          mean(a.a, b.a, c.a, d.a)};
    }
  return out;
}

}  // namespace

struct GlRenderer::Impl {
  bool ready = false;
  bool failed = false;  // building failed; reported once, nothing is drawn
  std::string error;

  LitProgram lit[gl::kLitVariantCount];
  gl::Program shadow, particle, ui;
  GLint shadowLightViewProjection = -1;
  gl::Buffer instances;
  std::vector<InstanceRecord> instanceScratch;
  uint64_t passStamp = 0;
  GLint particleViewProjection = -1, particleColor = -1, particleTextured = -1,
        particleTexture = -1;
  GLint uiScreen = -1, uiTexture = -1;

  gl::Texture shadowMap;
  gl::Framebuffer shadowFramebuffer;
  // The shadow map is kept from frame to frame: its texels wrap round (the map repeats over the
  // light's grid), so a light box that slides with the camera only draws the strips it uncovers,
  // and casters that did not move are not drawn again; only the texels under what moved, came
  // or went are cleared and drawn.
  struct Caster {
    uint64_t key;
    TexelRect rect;
    uint32_t item;  // in this frame's list
  };
  struct ShadowCache {
    bool valid = false;
    Vector3 toSun;
    float depthCentre = 0;
    int64_t x0 = 0, y0 = 0;       // the box's first texel
    int64_t mapX = 0, mapY = 0;   // the texel at the map's (0, 0)
    std::vector<Caster> casters;  // by key
  } shadowCache;
  std::vector<Caster> casterScratch;
  std::vector<TexelRect> dirtyScratch;
  gl::Texture white;
  gl::Texture fontTexture;
  const FontAtlas* uploadedFont = nullptr;

  gl::Buffer quadIndices;  // 0 1 2, 0 2 3 for each quad
  size_t quadCapacity = 0;
  gl::VertexArray particleVao, uiVao;
  gl::Buffer particleVertices, uiVertices;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  uint64_t frames = 0;

  std::vector<ParticleVertex> particleScratch;
  std::vector<UiVertex> uiScratch;
  std::vector<FontAtlas::Quad> glyphScratch;
  std::vector<uint32_t> transparentScratch;
  struct Batch {
    const DrawList::Item* item;  // the first: mesh, submesh and look for all
    size_t first, count;         // in instanceScratch
    float distance;              // the nearest instance's
  };
  std::vector<Batch> batches;
  struct Sortable {
    uint32_t item;
    uint32_t look;
    float distance;
  };
  std::vector<Sortable> sortScratch;
  std::vector<const Material*> looks;
  bool reportedNoFont = false;
  std::vector<std::string> reportedSprites;

  bool Build(std::string* err);
  void Abandon();
  void EnsureQuadIndices(size_t quads);
  // The variant's program, built on first use; null when it does not build (reported once).
  LitProgram* Lit(unsigned variant);
  // An id per material look in this frame: materials that draw alike share one.
  uint32_t LookOf(const Material* m);
  // Instances of one batch: sets the instance attributes of the mesh's vertex array at the
  // batch's records and draws.
  void DrawInstances(GpuMesh& g, const Mesh::SubMesh& sm, size_t first, size_t count);
  GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
  GLuint TextureFor(const std::shared_ptr<const Texture>& texture);
  void DropExpired();
};

bool GlRenderer::Impl::Build(std::string* err) {
  // The plainest variant is built now, so that a driver that takes none of them is found at once.
  LitProgram& plain = lit[0];
  plain.program =
      gl::BuildProgram("lit", gl::LitVariantDefines(0), gl::kLitVertex, gl::kLitFragment, err);
  if (!plain.program) return false;
  shadow = gl::BuildProgram("shadow", gl::kShadowVertex, gl::kShadowFragment, err);
  if (!shadow) return false;
  particle = gl::BuildProgram("particle", gl::kParticleVertex, gl::kParticleFragment, err);
  if (!particle) return false;
  ui = gl::BuildProgram("UI", gl::kUiVertex, gl::kUiFragment, err);
  if (!ui) return false;
  if (!Lit(0)) return false;

  shadowLightViewProjection = glGetUniformLocation(shadow.id(), "uLightViewProjection");
  particleViewProjection = glGetUniformLocation(particle.id(), "uViewProjection");
  particleColor = glGetUniformLocation(particle.id(), "uColor");
  particleTextured = glGetUniformLocation(particle.id(), "uTextured");
  particleTexture = glGetUniformLocation(particle.id(), "uTexture");
  uiScreen = glGetUniformLocation(ui.id(), "uScreen");
  uiTexture = glGetUniformLocation(ui.id(), "uTexture");
  instances = gl::Buffer::Make();

  // The shadow map: depth with comparison, so the shader's taps come back filtered.
  shadowMap = gl::Texture::Make();
  glBindTexture(GL_TEXTURE_2D, shadowMap.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // It repeats: the light's box wraps round the map as it slides (see ShadowCache).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowFramebuffer = gl::Framebuffer::Make();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    *err = fmt::format("the shadow map framebuffer is incomplete (status 0x{:x})", status);
    return false;
  }

  white = gl::Texture::Make();
  glBindTexture(GL_TEXTURE_2D, white.id());
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  quadIndices = gl::Buffer::Make();
  quadCapacity = 0;
  particleVertices = gl::Buffer::Make();
  particleVao = gl::VertexArray::Make();
  glBindVertexArray(particleVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, particleVertices.id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices.id());

  uiVertices = gl::Buffer::Make();
  uiVao = gl::VertexArray::Make();
  glBindVertexArray(uiVao.id());
  glBindBuffer(GL_ARRAY_BUFFER, uiVertices.id());
  const auto attrib = [](GLuint i, GLint n, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, type, norm, sizeof(UiVertex), reinterpret_cast<void*>(offset));
  };
  attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
  attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
  attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
  attrib(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
  attrib(4, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, shape));
  attrib(5, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, fill));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices.id());
  glBindVertexArray(0);
  EnsureQuadIndices(1024);
  return true;
}

void GlRenderer::Impl::EnsureQuadIndices(size_t quads) {
  if (quads <= quadCapacity) return;
  size_t cap = std::max<size_t>(quadCapacity * 2, quads);
  std::vector<uint32_t> idx(cap * 6);
  for (size_t q = 0; q < cap; ++q) {
    const auto b = static_cast<uint32_t>(q * 4);
    uint32_t* o = &idx[q * 6];
    o[0] = b, o[1] = b + 1, o[2] = b + 2, o[3] = b, o[4] = b + 2, o[5] = b + 3;
  }
  // The element binding belongs to whichever vertex array is bound; keep both untouched.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  quadCapacity = cap;
}

LitProgram* GlRenderer::Impl::Lit(unsigned variant) {
  LitProgram& p = lit[variant % gl::kLitVariantCount];
  if (p.failed) return nullptr;
  if (p.located) return &p;
  if (!p.program) {
    std::string err;
    p.program = gl::BuildProgram("lit", gl::LitVariantDefines(variant), gl::kLitVertex,
                                 gl::kLitFragment, &err);
    if (!p.program) {
      p.failed = true;
      Log::Error("renderer: {}; surfaces of lit variant {} are not drawn", err, variant);
      return nullptr;
    }
  }
  const auto L = [&](const char* name) { return glGetUniformLocation(p.program.id(), name); };
  p.u = {L("uViewProjection"),
         L("uLightViewProjection"),
         L("uUvScaleOffset"),
         L("uEmission"),
         L("uTexture"),
         L("uAmbient"),
         L("uLightDirection"),
         L("uLightColor"),
         L("uShadowMap"),
         L("uShadowWrap"),
         L("uPointCount"),
         L("uPointPositionRange"),
         L("uPointColor"),
         L("uCameraPosition"),
         L("uFog"),
         L("uFogColor")};
  glUseProgram(p.program.id());
  glUniform1i(p.u.texture, 0);
  glUniform1i(p.u.shadowMap, 1);
  p.located = true;
  p.stamp = 0;
  return &p;
}

uint32_t GlRenderer::Impl::LookOf(const Material* m) {
  for (size_t i = 0; i < looks.size(); ++i) {
    const Material* o = looks[i];
    if (o == m) return static_cast<uint32_t>(i);
    if (!o || !m) continue;
    if (o->mainTexture == m->mainTexture && o->flatShading == m->flatShading &&
        o->emission == m->emission && o->mainTextureScale == m->mainTextureScale &&
        o->mainTextureOffset == m->mainTextureOffset && o->transparent == m->transparent)
      return static_cast<uint32_t>(i);
  }
  looks.push_back(m);
  return static_cast<uint32_t>(looks.size() - 1);
}

void GlRenderer::Impl::DrawInstances(GpuMesh& g, const Mesh::SubMesh& sm, size_t first,
                                     size_t count) {
  glBindVertexArray(g.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, instances.id());
  const size_t base = first * sizeof(InstanceRecord);
  const auto attrib = [&](GLuint i, GLint n, size_t offset) {
    glVertexAttribPointer(kInstanceAttribute + i, n, GL_FLOAT, GL_FALSE, sizeof(InstanceRecord),
                          reinterpret_cast<void*>(base + offset));
  };
  for (GLuint c = 0; c < 4; ++c) attrib(c, 4, offsetof(InstanceRecord, model) + c * 16);
  for (GLuint c = 0; c < 3; ++c) attrib(4 + c, 3, offsetof(InstanceRecord, normal) + c * 12);
  attrib(7, 4, offsetof(InstanceRecord, color));
  glDrawElementsInstanced(
      GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
      reinterpret_cast<void*>(static_cast<size_t>(sm.indexStart) * sizeof(uint32_t)),
      static_cast<GLsizei>(count));
}

void GlRenderer::Impl::Abandon() {
  for (LitProgram& p : lit) p.program.Abandon();
  for (gl::Program* p : {&shadow, &particle, &ui}) p->Abandon();
  for (gl::Texture* t : {&shadowMap, &white, &fontTexture}) t->Abandon();
  shadowFramebuffer.Abandon();
  for (gl::Buffer* b : {&quadIndices, &particleVertices, &uiVertices, &instances}) b->Abandon();
  particleVao.Abandon();
  uiVao.Abandon();
  for (auto& [key, m] : meshes) {
    m.vao.Abandon();
    m.vertices.Abandon();
    m.indices.Abandon();
  }
  for (auto& [key, t] : textures) t.texture.Abandon();
}

GpuMesh* GlRenderer::Impl::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
  auto it = meshes.find(mesh.get());
  // A new mesh at a freed address, or one whose arrays changed size, is uploaded again.
  if (it != meshes.end() &&
      (it->second.source.lock() != mesh || it->second.vertexCount != mesh->vertices.size() ||
       it->second.indexCount != mesh->indices.size()))
    meshes.erase(it), it = meshes.end();
  if (it != meshes.end()) return &it->second;

  GpuMesh g;
  g.source = mesh;
  g.vertexCount = mesh->vertices.size();
  g.indexCount = mesh->indices.size();
  g.vao = gl::VertexArray::Make();
  g.vertices = gl::Buffer::Make();
  g.indices = gl::Buffer::Make();
  glBindVertexArray(g.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Mesh::Vertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  const auto attrib = [](GLuint i, GLint n, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, n, type, norm, sizeof(Mesh::Vertex), reinterpret_cast<void*>(offset));
  };
  attrib(0, 3, GL_FLOAT, GL_FALSE, offsetof(Mesh::Vertex, position));
  attrib(1, 3, GL_FLOAT, GL_FALSE, offsetof(Mesh::Vertex, normal));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(Mesh::Vertex, uv));
  attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Mesh::Vertex, color));
  // The instance records come from the instance buffer, pointed at for each draw.
  for (GLuint i = 0; i < 8; ++i) {
    glEnableVertexAttribArray(kInstanceAttribute + i);
    glVertexAttribDivisor(kInstanceAttribute + i, 1);
  }
  glBindVertexArray(0);
  g.flat = IsFlat(*mesh);
  return &meshes.emplace(mesh.get(), std::move(g)).first->second;
}

GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const Texture>& texture) {
  if (!texture || !texture->hasPixels() || texture->width <= 0 || texture->height <= 0 ||
      texture->pixels.size() !=
          static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height))
    return 0;
  auto it = textures.find(texture.get());
  if (it != textures.end() && it->second.source.lock() != texture)
    textures.erase(it), it = textures.end();
  if (it != textures.end()) return it->second.texture.id();

  GpuTexture g;
  g.source = texture;
  g.texture = gl::Texture::Make();
  glBindTexture(GL_TEXTURE_2D, g.texture.id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, texture->pixels.data());
  if (texture->pointFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    // The smaller levels are made here rather than by glGenerateMipmap, whose first call costs a
    // software renderer (llvmpipe) a shader compile of some 90 ms in the middle of a frame: the
    // frame that first shows the main menu's icons.
    std::vector<Color32> level = texture->pixels;
    int w = texture->width, h = texture->height;
    for (int n = 1; w > 1 || h > 1; ++n) {
      level = HalfSize(level, w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
      glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return textures.emplace(texture.get(), std::move(g)).first->second.texture.id();
}

void GlRenderer::Impl::DropExpired() {
  std::erase_if(meshes, [](const auto& kv) { return kv.second.source.expired(); });
  std::erase_if(textures, [](const auto& kv) { return kv.second.source.expired(); });
}

// ------------------------------------------------------------------------------------------------

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (!impl->Build(error)) return nullptr;
  impl->ready = true;
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::SetFont(std::unique_ptr<FontAtlas> font) {
  font_ = std::move(font);
  impl_->uploadedFont = nullptr;
}

void GlRenderer::ReleaseGpuResources(bool contextLost) {
  if (contextLost) impl_->Abandon();
  // Destroying the old state deletes what was not abandoned.
  auto fresh = std::make_unique<Impl>();
  fresh->reportedNoFont = impl_->reportedNoFont;
  fresh->reportedSprites = std::move(impl_->reportedSprites);
  impl_ = std::move(fresh);
}

size_t GlRenderer::gpuMeshCount() const {
  return impl_->meshes.size();
}
size_t GlRenderer::gpuTextureCount() const {
  return impl_->textures.size();
}

void GlRenderer::Render(const DrawList* scene, const std::vector<UISystem::DrawItem>* ui, int width,
                        int height) {
  stats_ = {};
  Impl& s = *impl_;
  if (!s.ready && !s.failed) {
    std::string err;
    if (s.Build(&err)) {
      s.ready = true;
    } else {
      s.failed = true;
      Log::Error("renderer: {}; nothing will be drawn", err);
    }
  }
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  if (!s.ready || width <= 0 || height <= 0) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  if (++s.frames % 120 == 0) s.DropExpired();
  if (scene && !scene->views.empty()) {
    RenderScene(*scene, width, height);
  } else {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (ui && !ui->empty()) RenderUi(*ui, width, height);
  glBindVertexArray(0);
}

void GlRenderer::RenderScene(const DrawList& scene, int width, int height) {
  Impl& s = *impl_;
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Fronts are clockwise on screen in the engine's left-handed world.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  s.looks.clear();

  // --- the sun: the shadow light, else the first directional one ---
  int sun = scene.shadowLight;
  if (sun < 0)
    for (size_t i = 0; i < scene.lights.size(); ++i)
      if (scene.lights[i].type == static_cast<int>(Light::Type::Directional)) {
        sun = static_cast<int>(i);
        break;
      }
  Vector3 toSun{0, 1, 0};
  Color sunColor = Color::black();
  if (sun >= 0) {
    const DrawList::Light& l = scene.lights[static_cast<size_t>(sun)];
    Vector3 d = l.direction.Normalized();
    if (d.Length() > 0) toSun = -d;
    sunColor = l.color * l.intensity;
  }

  // A view that clears the whole screen to a colour hides every view drawn before it (the
  // clock close-up over the kitchen), so drawing starts there.
  size_t firstView = 0;
  for (size_t i = 0; i < scene.views.size(); ++i)
    if (scene.views[i].clearFlags == static_cast<int>(Camera::ClearFlags::SolidColor))
      firstView = i;

  const auto record = [](const DrawList::Item& item, InstanceRecord& r) {
    std::copy_n(item.localToWorld.data(), 16, r.model);
    NormalMatrix(item.localToWorld, r.normal);
    const Color c = item.material ? item.material->color : Color::white();
    r.color[0] = c.r, r.color[1] = c.g, r.color[2] = c.b, r.color[3] = c.a;
  };
  const auto drawable = [&](const DrawList::Item& item) -> GpuMesh* {
    GpuMesh* g = s.MeshFor(item.mesh);
    return g && item.submesh < item.mesh->submeshes.size() ? g : nullptr;
  };
  // Fills s.batches and s.instanceScratch from s.sortScratch, which is sorted so that items of
  // one batch are neighbours; `joins` says whether two neighbours draw as one.
  const auto makeBatches = [&](const auto& joins) {
    s.batches.clear();
    s.instanceScratch.clear();
    for (size_t k = 0; k < s.sortScratch.size(); ++k) {
      const Impl::Sortable& e = s.sortScratch[k];
      const DrawList::Item& item = scene.items[e.item];
      if (s.batches.empty() || !joins(s.sortScratch[k - 1], e))
        s.batches.push_back({&item, s.instanceScratch.size(), 0, e.distance});
      Impl::Batch& b = s.batches.back();
      record(item, s.instanceScratch.emplace_back());
      ++b.count;
      b.distance = std::min(b.distance, e.distance);
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.instances.id());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(s.instanceScratch.size() * sizeof(InstanceRecord)),
                 s.instanceScratch.data(), GL_STREAM_DRAW);
  };
  const auto sameDraw = [&](const Impl::Sortable& a, const Impl::Sortable& b) {
    const DrawList::Item &x = scene.items[a.item], &y = scene.items[b.item];
    return x.mesh == y.mesh && x.submesh == y.submesh && a.look == b.look &&
           x.receiveShadows == y.receiveShadows;
  };

  // --- shadow pass, fitted to a sphere in front of the main camera, snapped to whole texels so
  // that the edges do not crawl as the camera moves ---
  const int mainView =
      scene.mainView >= 0 ? scene.mainView : static_cast<int>(scene.views.size()) - 1;
  const DrawList::View& anchor = scene.views[static_cast<size_t>(mainView)];
  Matrix4x4 lightViewProjection;
  float shadowWrap[4] = {0, 0, 0, 1};  // the box's corner in the map, and the half-texel clamp
  bool shadows = scene.shadowLight >= 0;
  if (shadows) {
    constexpr int64_t N = kShadowMapSize;
    const float r = kShadowDistance * 0.5f;
    const Vector3 centre = anchor.position + anchor.forward.Normalized() * r;
    const Vector3 up = std::fabs(toSun.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const Matrix4x4 lightView =
        Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::LookAt({}, -toSun, up).Inverse();
    const Vector3 c = lightView.MultiplyPoint3x4(centre);
    const double texel = 2.0 * r / static_cast<double>(N);
    const int64_t bx = TexelIndex(std::floor(c.x / texel)) - N / 2,
                  by = TexelIndex(std::floor(c.y / texel)) - N / 2;
    // The depth range moves in steps, so that the depths kept in the map stay true while the
    // camera moves within one; the range reaches 3 r either side, far past any caster.
    const float depthStep = r / 2;
    const float depthCentre = std::round(c.z / depthStep) * depthStep;
    const TexelRect box{bx, by, bx + N, by + N};
    const auto orthoOver = [&](const TexelRect& t) {
      return Ortho(static_cast<float>(static_cast<double>(t.x0) * texel),
                   static_cast<float>(static_cast<double>(t.x1) * texel),
                   static_cast<float>(static_cast<double>(t.y0) * texel),
                   static_cast<float>(static_cast<double>(t.y1) * texel), -depthCentre - 3 * r,
                   -depthCentre + 3 * r) *
             lightView;
    };
    lightViewProjection = orthoOver(box);

    // Every caster of the scene with the texels its bounds cover, whether in the box or not, so
    // that one that moves in or out of it is seen as it does.
    const auto boxPlanes = FrustumPlanes(lightViewProjection);
    bool anyInBox = false;
    s.casterScratch.clear();
    for (size_t k = 0; k < scene.items.size(); ++k) {
      const DrawList::Item& item = scene.items[k];
      if (!item.castShadows || !item.mesh || (item.material && item.material->transparent))
        continue;
      if (item.mesh->vertices.empty() || item.mesh->indices.empty() ||
          item.submesh >= item.mesh->submeshes.size())
        continue;
      const Vector3 lc = lightView.MultiplyPoint3x4(item.worldBounds.center);
      const Vector3 e = item.worldBounds.extents;
      const float ex = std::fabs(lightView(0, 0)) * e.x + std::fabs(lightView(0, 1)) * e.y +
                       std::fabs(lightView(0, 2)) * e.z;
      const float ey = std::fabs(lightView(1, 0)) * e.x + std::fabs(lightView(1, 1)) * e.y +
                       std::fabs(lightView(1, 2)) * e.z;
      // A texel of margin for the rasterizer's rounding at the edges.
      const TexelRect rect{TexelIndex(std::floor((lc.x - ex) / texel)) - 1,
                           TexelIndex(std::floor((lc.y - ey) / texel)) - 1,
                           TexelIndex(std::ceil((lc.x + ex) / texel)) + 1,
                           TexelIndex(std::ceil((lc.y + ey) / texel)) + 1};
      s.casterScratch.push_back({CasterKey(item), rect, static_cast<uint32_t>(k)});
      if (!anyInBox && Intersects(boxPlanes, item.worldBounds)) anyInBox = true;
    }
    std::sort(s.casterScratch.begin(), s.casterScratch.end(),
              [](const Impl::Caster& a, const Impl::Caster& b) { return a.key < b.key; });

    // A scene where nothing casts (a menu, the splash) needs no map and no lookups.
    shadows = anyInBox;
    Impl::ShadowCache& cache = s.shadowCache;
    if (!shadows) {
      cache.valid = false;
    } else {
      // What must be drawn again: all of it when the light or the depth range changed, else the
      // strips the box uncovered and the texels of every caster that moved, came or went.
      std::vector<TexelRect>& dirty = s.dirtyScratch;
      dirty.clear();
      bool whole = !cache.valid || !(cache.toSun == toSun) || cache.depthCentre != depthCentre ||
                   std::llabs(bx - cache.x0) >= N || std::llabs(by - cache.y0) >= N;
      if (!whole) {
        // The columns it uncovered, then the rows (without those columns).
        TexelRect kept = box;
        if (bx > cache.x0)
          dirty.push_back({cache.x0 + N, by, bx + N, by + N}), kept.x1 = cache.x0 + N;
        if (bx < cache.x0) dirty.push_back({bx, by, cache.x0, by + N}), kept.x0 = cache.x0;
        if (by > cache.y0) dirty.push_back({kept.x0, cache.y0 + N, kept.x1, by + N});
        if (by < cache.y0) dirty.push_back({kept.x0, by, kept.x1, cache.y0});
        const std::vector<Impl::Caster>&was = cache.casters, &now = s.casterScratch;
        size_t i = 0, j = 0;
        while (i < was.size() || j < now.size()) {
          if (j == now.size() || (i < was.size() && was[i].key < now[j].key)) {
            dirty.push_back(was[i++].rect);
          } else if (i == was.size() || now[j].key < was[i].key) {
            dirty.push_back(now[j++].rect);
          } else {
            ++i, ++j;
          }
        }
        // Overlapping regions join where their joint rectangle is no larger than the two apart,
        // so that fewer texels are drawn twice. (A texel drawn twice is only drawn twice: each
        // region is cleared and drawn whole.)
        std::erase_if(dirty, [&](TexelRect& t) { return (t = t.Clip(box)).Empty(); });
        for (bool joined = true; joined;) {
          joined = false;
          for (size_t a = 0; a < dirty.size() && !joined; ++a)
            for (size_t b = a + 1; b < dirty.size(); ++b)
              if (dirty[a].Overlaps(dirty[b]) &&
                  dirty[a].Join(dirty[b]).Area() <= dirty[a].Area() + dirty[b].Area()) {
                dirty[a] = dirty[a].Join(dirty[b]);
                dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(b));
                joined = true;
                break;
              }
        }
        int64_t area = 0;
        for (const TexelRect& t : dirty) area += t.Area();
        // Many small pieces cost more in draws than one pass over the whole map.
        whole = area * 2 > N * N || dirty.size() > 24;
      }
      if (whole) {
        dirty.clear();
        dirty.push_back(box);
        // Drawn whole, the box starts at the map's corner, so it is one piece.
        cache.mapX = bx;
        cache.mapY = by;
      }
      const auto mapX = [&](int64_t x) { return FloorMod(x - cache.mapX, N); };
      const auto mapY = [&](int64_t y) { return FloorMod(y - cache.mapY, N); };

      glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer.id());
      // Both faces cast, so open meshes and planes shadow too; the offset keeps acne away.
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(2.0f, 4.0f);
      glEnable(GL_SCISSOR_TEST);
      glUseProgram(s.shadow.id());
      for (const TexelRect& region : dirty) {
        // A region is drawn in pieces that do not cross the map's edge, each through an ortho
        // box of its own texels, which puts every texel exactly where a whole pass puts it.
        for (int64_t x = region.x0; x < region.x1;) {
          const int64_t xEnd = std::min(region.x1, x + N - mapX(x));
          for (int64_t y = region.y0; y < region.y1;) {
            const int64_t yEnd = std::min(region.y1, y + N - mapY(y));
            const TexelRect piece{x, y, xEnd, yEnd};
            const Matrix4x4 pieceProjection = orthoOver(piece);
            const auto planes = FrustumPlanes(pieceProjection);
            s.sortScratch.clear();
            for (const Impl::Caster& caster : s.casterScratch) {
              const DrawList::Item& item = scene.items[caster.item];
              if (!caster.rect.Overlaps(piece) || !Intersects(planes, item.worldBounds) ||
                  !drawable(item))
                continue;
              s.sortScratch.push_back({caster.item, 0, 0});
            }
            const auto px = static_cast<GLint>(mapX(x)), py = static_cast<GLint>(mapY(y));
            const auto pw = static_cast<GLsizei>(xEnd - x), ph = static_cast<GLsizei>(yEnd - y);
            glViewport(px, py, pw, ph);
            glScissor(px, py, pw, ph);
            glClear(GL_DEPTH_BUFFER_BIT);
            if (!s.sortScratch.empty()) {
              std::sort(s.sortScratch.begin(), s.sortScratch.end(),
                        [&](const Impl::Sortable& a, const Impl::Sortable& b) {
                          const DrawList::Item &p = scene.items[a.item], &q = scene.items[b.item];
                          if (p.mesh != q.mesh) return p.mesh < q.mesh;
                          return p.submesh < q.submesh;
                        });
              makeBatches([&](const Impl::Sortable& a, const Impl::Sortable& b) {
                const DrawList::Item &p = scene.items[a.item], &q = scene.items[b.item];
                return p.mesh == q.mesh && p.submesh == q.submesh;
              });
              glUniformMatrix4fv(s.shadowLightViewProjection, 1, GL_FALSE, pieceProjection.data());
              for (const Impl::Batch& b : s.batches) {
                GpuMesh* g = drawable(*b.item);
                const Mesh::SubMesh& sm = b.item->mesh->submeshes[b.item->submesh];
                s.DrawInstances(*g, sm, b.first, b.count);
                ++stats_.drawCalls;
                stats_.shadowTriangles += static_cast<int>(sm.indexCount / 3 * b.count);
              }
            }
            y = yEnd;
          }
          x = xEnd;
        }
      }
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width, height);
      cache.valid = true;
      shadowWrap[0] = static_cast<float>(mapX(bx)) / static_cast<float>(N);
      shadowWrap[1] = static_cast<float>(mapY(by)) / static_cast<float>(N);
      shadowWrap[2] = 0.5f / static_cast<float>(N);
      shadowWrap[3] = 1 - 0.5f / static_cast<float>(N);
      cache.toSun = toSun;
      cache.depthCentre = depthCentre;
      cache.x0 = bx;
      cache.y0 = by;
      std::swap(cache.casters, s.casterScratch);
    }
  }

  // --- the views ---
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowMap.id());
  glActiveTexture(GL_TEXTURE0);
  const DrawList::Environment& env = scene.environment;
  float points[4 * gl::kMaxPointLights] = {}, pointColors[3 * gl::kMaxPointLights] = {};
  int pointCount = 0;
  for (const DrawList::Light& l : scene.lights) {
    if (l.type != static_cast<int>(Light::Type::Point) || pointCount == gl::kMaxPointLights)
      continue;
    const auto i = static_cast<size_t>(pointCount++);
    points[i * 4] = l.position.x, points[i * 4 + 1] = l.position.y,
               points[i * 4 + 2] = l.position.z;
    points[i * 4 + 3] = std::max(l.range, 1e-3f);
    pointColors[i * 3] = l.color.r * l.intensity, pointColors[i * 3 + 1] = l.color.g * l.intensity;
    pointColors[i * 3 + 2] = l.color.b * l.intensity;
  }
  // What every variant of the pass shares, set on a program the first time the pass uses it.
  const auto usePass = [&](LitProgram& p, const DrawList::View& view) {
    glUseProgram(p.program.id());
    if (p.stamp == s.passStamp) return;
    p.stamp = s.passStamp;
    const LitUniforms& u = p.u;
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, view.viewProjection.data());
    glUniform3f(u.cameraPosition, view.position.x, view.position.y, view.position.z);
    glUniform3f(u.ambient, env.ambient.r, env.ambient.g, env.ambient.b);
    glUniform3f(u.lightDirection, toSun.x, toSun.y, toSun.z);
    glUniform3f(u.lightColor, sunColor.r, sunColor.g, sunColor.b);
    glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, lightViewProjection.data());
    glUniform4fv(u.shadowWrap, 1, shadowWrap);
    glUniform4f(u.fog, env.fogStart, env.fogEnd, 0, 0);
    glUniform3f(u.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);
    glUniform1i(u.pointCount, pointCount);
    glUniform4fv(u.pointPositionRange, gl::kMaxPointLights, points);
    glUniform3fv(u.pointColor, gl::kMaxPointLights, pointColors);
  };

  for (size_t vi = firstView; vi < scene.views.size(); ++vi) {
    const DrawList::View& view = scene.views[vi];
    ++s.passStamp;
    GLbitfield clear = 0;
    if (view.clearFlags == static_cast<int>(Camera::ClearFlags::SolidColor)) {
      // The sky fades into the fog, so the town's edge meets it without a seam.
      const Color c = env.fog ? env.fogColor : view.clearColor;
      glClearColor(c.r, c.g, c.b, 1);
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (view.clearFlags == static_cast<int>(Camera::ClearFlags::DepthOnly)) {
      clear = GL_DEPTH_BUFFER_BIT;
    }
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);

    // Opaque surfaces batched by mesh and look, each batch one instanced draw, batches near to
    // far so that the depth test spares the pixels behind; then the blended ones far to near.
    s.sortScratch.clear();
    s.transparentScratch.clear();
    for (uint32_t i : view.visible) {
      const DrawList::Item& item = scene.items[i];
      if (!drawable(item)) continue;
      if (item.material && item.material->transparent) {
        s.transparentScratch.push_back(i);
        continue;
      }
      s.sortScratch.push_back({i, s.LookOf(item.material.get()),
                               Vector3::Distance(item.worldBounds.center, view.position)});
    }
    std::sort(s.sortScratch.begin(), s.sortScratch.end(),
              [&](const Impl::Sortable& a, const Impl::Sortable& b) {
                const DrawList::Item &x = scene.items[a.item], &y = scene.items[b.item];
                if (x.mesh != y.mesh) return x.mesh < y.mesh;
                if (x.submesh != y.submesh) return x.submesh < y.submesh;
                if (a.look != b.look) return a.look < b.look;
                if (x.receiveShadows != y.receiveShadows) return x.receiveShadows;
                return a.distance < b.distance;
              });
    const auto drawBatches = [&]() {
      for (const Impl::Batch& b : s.batches) {
        const DrawList::Item& item = *b.item;
        GpuMesh* g = drawable(item);
        const Material* m = item.material.get();
        const GLuint tex = m ? s.TextureFor(m->mainTexture) : 0;
        unsigned variant = 0;
        if (shadows && item.receiveShadows) variant |= gl::kLitShadows;
        if (tex) variant |= gl::kLitTextured;
        if ((!m || m->flatShading) && !g->flat) variant |= gl::kLitFlat;
        if (pointCount > 0) variant |= gl::kLitPoints;
        if (env.fog) variant |= gl::kLitFog;
        LitProgram* p = s.Lit(variant);
        if (!p) continue;
        usePass(*p, view);
        const Color e = m ? m->emission : Color::black();
        glUniform3f(p->u.emission, e.r, e.g, e.b);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : s.white.id());
        const Vector2 sc = m ? m->mainTextureScale : Vector2::one(),
                      of = m ? m->mainTextureOffset : Vector2{};
        glUniform4f(p->u.uvScaleOffset, sc.x, sc.y, of.x, of.y);
        const Mesh::SubMesh& sm = item.mesh->submeshes[item.submesh];
        s.DrawInstances(*g, sm, b.first, b.count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(sm.indexCount / 3 * b.count);
      }
    };
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    makeBatches(sameDraw);
    std::stable_sort(
        s.batches.begin(), s.batches.end(),
        [](const Impl::Batch& a, const Impl::Batch& b) { return a.distance < b.distance; });
    drawBatches();
    if (!s.transparentScratch.empty()) {
      // Far to near, so that what is behind shows through what is in front.
      std::sort(s.transparentScratch.begin(), s.transparentScratch.end(),
                [&](uint32_t a, uint32_t b) {
                  return Vector3::Distance(scene.items[a].worldBounds.center, view.position) >
                         Vector3::Distance(scene.items[b].worldBounds.center, view.position);
                });
      s.sortScratch.clear();
      for (uint32_t i : s.transparentScratch)
        s.sortScratch.push_back({i, s.LookOf(scene.items[i].material.get()), 0});
      makeBatches([](const Impl::Sortable&, const Impl::Sortable&) { return false; });
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      drawBatches();
      glDepthMask(GL_TRUE);
    }

    // --- particles, as quads facing this camera ---
    if (!scene.particles.empty()) {
      const Vector3 right{view.view(0, 0), view.view(0, 1), view.view(0, 2)};
      const Vector3 up{view.view(1, 0), view.view(1, 1), view.view(1, 2)};
      s.particleScratch.resize(scene.particles.size() * 4);
      static constexpr Vector2 kCorners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
      for (size_t p = 0; p < scene.particles.size(); ++p) {
        const DrawList::Particle& pt = scene.particles[p];
        const float h = pt.size * 0.5f;
        for (size_t k = 0; k < 4; ++k)
          s.particleScratch[p * 4 + k] = {
              pt.position + right * (kCorners[k].x * h) + up * (kCorners[k].y * h), kCorners[k],
              pt.color};
      }
      s.EnsureQuadIndices(scene.particles.size());
      glBindBuffer(GL_ARRAY_BUFFER, s.particleVertices.id());
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(s.particleScratch.size() * sizeof(ParticleVertex)),
                   s.particleScratch.data(), GL_STREAM_DRAW);
      glUseProgram(s.particle.id());
      glUniformMatrix4fv(s.particleViewProjection, 1, GL_FALSE, view.viewProjection.data());
      glUniform1i(s.particleTexture, 0);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(s.particleVao.id());
      for (const DrawList::ParticleBatch& b : scene.particleBatches) {
        if (b.count == 0 || b.first + b.count > scene.particles.size()) continue;
        const Material* m = b.material.get();
        const Color c = m ? m->color : Color::white();
        glUniform4f(s.particleColor, c.r, c.g, c.b, c.a);
        const GLuint tex = m ? s.TextureFor(m->mainTexture) : 0;
        glUniform1i(s.particleTextured, tex ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : s.white.id());
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<size_t>(b.first) * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(b.count * 2);
      }
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }
  glDisable(GL_CULL_FACE);
}

void GlRenderer::RenderUi(const std::vector<UISystem::DrawItem>& ui, int width, int height) {
  Impl& s = *impl_;
  if (font_ && s.uploadedFont != font_.get()) {
    s.fontTexture = gl::Texture::Make();
    glBindTexture(GL_TEXTURE_2D, s.fontTexture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->width(), font_->height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font_->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.uploadedFont = font_.get();
  }

  struct Batch {
    GLuint texture;  // 0: only plain rectangles so far, any texture will do
    Rect clip;
    size_t firstQuad, quadCount;
  };
  std::vector<Batch> batches;
  std::vector<UiVertex>& v = s.uiScratch;
  v.clear();
  const auto addQuad = [&](const Vector2 corners[4], const Vector2 uv[4], Color32 color,
                           Vector2 half, float radius, float kind, Vector2 fill, GLuint texture,
                           const Rect& clip) {
    const bool joins =
        !batches.empty() && SameRect(batches.back().clip, clip) &&
        (texture == 0 || batches.back().texture == 0 || batches.back().texture == texture);
    if (!joins) batches.push_back({texture, clip, v.size() / 4, 0});
    if (texture) batches.back().texture = texture;
    ++batches.back().quadCount;
    static constexpr Vector2 kLocal[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int k = 0; k < 4; ++k)
      v.push_back({corners[k],
                   uv[k],
                   color,
                   {kLocal[k].x * half.x, kLocal[k].y * half.y},
                   {half.x, half.y, radius, kind},
                   fill});
  };

  for (const UISystem::DrawItem& item : ui) {
    if (!item.graphic || item.clip.width <= 0 || item.clip.height <= 0) continue;
    const Vector2 bl = item.corners[0], tl = item.corners[1], br = item.corners[3];
    const float w = (br - bl).Length(), h = (tl - bl).Length();
    if (w < 1e-3f || h < 1e-3f) continue;
    const Vector2 ux = (br - bl) / w, uy = (tl - bl) / h;
    // Canvas units to pixels, as the layout scaled this rectangle.
    float scale = 1;
    if (RectTransform* rt = item.graphic->rectTransform(); rt && rt->rect().height > 1e-4f)
      scale = h / rt->rect().height;
    const Color32 color = Color32::From(item.graphic->drawColor());

    if (auto* image = dynamic_cast<Image*>(item.graphic)) {
      GLuint tex = 0;
      if (!image->sprite().empty()) {
        std::shared_ptr<const Texture> t = sprites_ ? sprites_(image->sprite()) : nullptr;
        tex = s.TextureFor(t);
        if (!tex && std::find(s.reportedSprites.begin(), s.reportedSprites.end(),
                              image->sprite()) == s.reportedSprites.end()) {
          s.reportedSprites.push_back(image->sprite());
          Log::Warning("UI: no texture \"{}\" for image \"{}\"; drawn in its plain colour",
                       image->sprite(), image->gameObject().name);
        }
      }
      Vector2 fill{0, 1};
      if (image->type() == Image::Type::Filled)
        fill = {static_cast<float>(image->fillMethod()) + 1, image->fillAmount()};
      static constexpr Vector2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      addQuad(item.corners.data(), kUv, color, {w / 2, h / 2}, image->cornerRadius() * scale,
              tex ? kUiImage : kUiRect, fill, tex, item.clip);
    } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
      if (text->text().empty()) continue;
      if (!font_) {
        if (!s.reportedNoFont) Log::Warning("UI: no font loaded, so text is not drawn");
        s.reportedNoFont = true;
        continue;
      }
      static constexpr FontAtlas::HAlign kH[3] = {
          FontAtlas::HAlign::Left, FontAtlas::HAlign::Center, FontAtlas::HAlign::Right};
      static constexpr FontAtlas::VAlign kV[3] = {FontAtlas::VAlign::Top, FontAtlas::VAlign::Middle,
                                                  FontAtlas::VAlign::Bottom};
      const int a = static_cast<int>(text->alignment());
      // Laid out in the rectangle's own pixels, then carried onto the screen along its edges.
      s.glyphScratch.clear();
      const bool upright = std::fabs(ux.x - 1) < 1e-4f && std::fabs(uy.y - 1) < 1e-4f;
      const Vector2 origin = upright ? Vector2{std::round(bl.x), std::round(bl.y)} : bl;
      const FontAtlas::Weight weight = text->fontStyle() == Text::FontStyle::Bold
                                           ? FontAtlas::Weight::Bold
                                           : FontAtlas::Weight::Regular;
      font_->LayoutText(text->text(), static_cast<float>(text->fontSize()) * scale,
                        Rect(0, 0, w, h), kH[a % 3], kV[a / 3], true, &s.glyphScratch, weight);
      for (const FontAtlas::Quad& q : s.glyphScratch) {
        const auto at = [&](Vector2 p) { return origin + ux * p.x + uy * p.y; };
        const Vector2 corners[4] = {at(q.min), at({q.min.x, q.max.y}), at(q.max),
                                    at({q.max.x, q.min.y})};
        const Vector2 uv[4] = {q.uvMin, {q.uvMin.x, q.uvMax.y}, q.uvMax, {q.uvMax.x, q.uvMin.y}};
        const Vector2 half = (q.max - q.min) / 2;
        addQuad(corners, uv, color, half, 0, kUiGlyph, {0, 1}, s.fontTexture.id(), item.clip);
      }
    }
  }
  if (v.empty()) return;

  s.EnsureQuadIndices(v.size() / 4);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.ui.id());
  glUniform2f(s.uiScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(s.uiTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ARRAY_BUFFER, s.uiVertices.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(s.uiVao.id());
  const Rect screen(0, 0, static_cast<float>(width), static_cast<float>(height));
  for (const Batch& b : batches) {
    const Rect clip = Rect::Intersect(b.clip, screen);
    if (clip.width <= 0 || clip.height <= 0) continue;
    if (SameRect(clip, screen)) {
      glDisable(GL_SCISSOR_TEST);
    } else {
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<GLint>(std::floor(clip.x)), static_cast<GLint>(std::floor(clip.y)),
                static_cast<GLsizei>(std::ceil(clip.width)),
                static_cast<GLsizei>(std::ceil(clip.height)));
    }
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : s.white.id());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
    ++stats_.uiBatches;
    stats_.triangles += static_cast<int>(b.quadCount * 2);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
