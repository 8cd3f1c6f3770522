/*
 * Builds, repairs, checks and merges triangle meshes. The round primitives describe a profile that
 * Lathe turns around the y axis, with Cap closing flat ends, while Box and Plane lay quads.
 * Primitives end in Finish, which sets one submesh, splits the triangles for flat shading if asked
 * and then measures the bounds. Merge bakes transformed, tinted parts into one mesh, grouping
 * their triangles by submesh. Shared builds the standard primitives on demand and keeps them in a
 * locked cache.
 */
#include "platform/engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/engine/core/Log.h"

namespace engine {

namespace {

using Vertex = Mesh::Vertex;

// A point of a profile that is turned around the y axis: its distance from the axis, its height,
// its normal in the (outward, up) plane and its v texture coordinate.
struct ProfilePoint {
  float radius, y, nr, ny, v;
};

float PositiveOr(const char* shape, const char* what, float value, float fallback) {
  // isfinite turns away NaN and infinity, so the builders go on with a usable size in any case.
  if (std::isfinite(value) && value > 0) return value;
  Log::Warning("Mesh::{}: {} {} is not above 0; using {}", shape, what, value, fallback);
  return fallback;
}

int AtLeast(const char* shape, const char* what, int value, int least) {
  // Callers pass the fewest pieces that still enclose a shape, such as 3 segments around an axis.
  if (value >= least) return value;
  Log::Warning("Mesh::{}: {} {} is below {}; using {}", shape, what, value, least, least);
  return least;
}

uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv, Color32 c) {
  m.vertices.push_back({p, n, uv, c});
  // The index of the new vertex, for use in AddTriangle.
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Two triangles over a planar quad, wound so that their fronts face n.
void AddQuad(Mesh& m, uint32_t i00, uint32_t i10, uint32_t i01, uint32_t i11, Vector3 n) {
  // Only three corners are tested, as the fourth lies in the same plane. For a quad with i10 along
  // +x and i01 along +z the cross product points down, so facing up takes the second order.
  Vector3 a = m.vertices[i00].position, b = m.vertices[i10].position, c = m.vertices[i01].position;
  if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) >= 0) {
    AddTriangle(m, i00, i10, i01);
    AddTriangle(m, i10, i11, i01);
  } else {
    AddTriangle(m, i00, i01, i10);
    AddTriangle(m, i10, i01, i11);
  }
}

// Turns a profile (top to bottom) around the y axis. A point on the axis becomes a tip, with one
// triangle per segment.
void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments, Color32 color) {
  // Vertices may be in the mesh already, so new indices count from here.
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  // One more than the segments: the seam is stored twice, with u = 0 and u = 1, so a texture does
  // not run backwards across the last segment.
  const uint32_t ring = static_cast<uint32_t>(segments + 1);
  for (const ProfilePoint& p : profile) {
    const bool tip = p.radius < 1e-6f;
    for (int j = 0; j <= segments; ++j) {
      // A tip's corners take the mid-segment direction, so its smooth normals lean the right way.
      float u = (static_cast<float>(j) + (tip ? 0.5f : 0.0f)) / static_cast<float>(segments);
      float a = u * 2 * kPi;
      float s = std::sin(a), c = std::cos(a);
      AddVertex(m, {p.radius * s, p.y, p.radius * c},
                Vector3{p.nr * s, p.ny, p.nr * c}.Normalized(), {u, p.v}, color);
    }
  }
  // Joins each row to the one below it. The fronts face outward only because the profile runs from
  // top to bottom.
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const bool topTip = profile[k].radius < 1e-6f, bottomTip = profile[k + 1].radius < 1e-6f;
    // Two points on the axis enclose no surface.
    if (topTip && bottomTip) continue;
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      // a and b are neighbours on the upper row, c and d lie below them. With base 0 and 16
      // segments, k = 1 and j = 2 give a = 19, b = 20, c = 36, d = 37.
      uint32_t a = base + static_cast<uint32_t>(k) * ring + j, b = a + 1;
      uint32_t c = a + ring, d = c + 1;
      if (!topTip) AddTriangle(m, a, c, b);
      // Under a top tip the triangle starts at a, the tip vertex of this segment. The last vertex
      // of a tip row stays unused but keeps the rows equally long.
      if (!bottomTip) AddTriangle(m, topTip ? a : b, c, d);
    }
  }
}

// A flat disc at height y facing up or down.
void Cap(Mesh& m, float radius, float y, bool up, int segments, Color32 color) {
  Vector3 n{0, up ? 1.0f : -1.0f, 0};
  // The cap has vertices of its own instead of the side's rim, because its normals point straight
  // up or down and the edge must stay sharp.
  uint32_t center = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f}, color);
  for (int j = 0; j <= segments; ++j) {
    float a = static_cast<float>(j) / static_cast<float>(segments) * 2 * kPi;
    float s = std::sin(a), c = std::cos(a);
    AddVertex(m, {radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c}, color);
  }
  // The rim starts at center + 1 and repeats its first point at the end, so center + 2 + j needs
  // no wrap. The two orders turn the front up or down.
  for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
    if (up)
      AddTriangle(m, center, center + 1 + j, center + 2 + j);
    else
      AddTriangle(m, center, center + 2 + j, center + 1 + j);
  }
}

Mesh Finish(Mesh m, std::string name, Mesh::Shading shading) {
  m.name = std::move(name);
  // Set before Flatten, which works range by range and shortens a range when it drops triangles.
  m.submeshes = {{0, static_cast<uint32_t>(m.indices.size())}};
  if (shading == Mesh::Shading::Flat) m.Flatten();
  // Last, because Flatten replaces the vertices without touching the bounds.
  m.RecalculateBounds();
  return m;
}

}  // namespace

// ---------------------------------------------------------------- upkeep

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from it.
  Vector3 lo = vertices[0].position, hi = lo;
  for (const Vertex& v : vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  bounds = Bounds::MinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  // One sum per stored vertex: vertices at the same position are not joined, so seams and hard
  // edges stay as they are.
  std::vector<Vector3> sum(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle with an index past the end is left out of the sums, and so are one or two spare
    // indices at the end.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The cross product's length is twice the area: larger faces weigh more.
    Vector3 n = Vector3::Cross(vertices[b].position - vertices[a].position,
                               vertices[c].position - vertices[a].position);
    sum[a] += n;
    sum[b] += n;
    sum[c] += n;
  }
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i].normal = sum[i].Normalized();
}

// Gives each kept triangle three vertices of its own, so that they can share the face normal. A
// box goes from 24 vertices to 36. Triangles outside the submesh ranges are lost.
void Mesh::Flatten() {
  std::vector<Vertex> out;
  std::vector<uint32_t> outIndices;
  out.reserve(indices.size());
  outIndices.reserve(indices.size());
  std::vector<SubMesh> ranges = submeshes;
  // Without submeshes the whole index list is treated as one range.
  if (ranges.empty()) ranges.push_back({0, static_cast<uint32_t>(indices.size())});
  std::vector<SubMesh> newRanges;
  for (const SubMesh& r : ranges) {
    // The start is taken from the output so far, since earlier ranges may have lost triangles.
    SubMesh nr{static_cast<uint32_t>(outIndices.size()), 0};
    // Added as size_t so that a large start and count cannot wrap around, then cut to the indices
    // there are.
    const size_t end = std::min<size_t>(indices.size(), size_t{r.indexStart} + r.indexCount);
    for (size_t i = r.indexStart; i + 2 < end; i += 3) {
      uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
      if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) continue;
      Vector3 n = Vector3::Cross(vertices[ib].position - vertices[ia].position,
                                 vertices[ic].position - vertices[ia].position);
      // A triangle without area has no direction to use as a normal, so it is dropped.
      if (n.Length() < 1e-12f) continue;
      n = n.Normalized();
      for (uint32_t k : {ia, ib, ic}) {
        Vertex v = vertices[k];
        v.normal = n;
        outIndices.push_back(static_cast<uint32_t>(out.size()));
        out.push_back(v);
      }
      nr.indexCount += 3;
    }
    // Pushed even when empty, so submesh numbers still match those used before.
    newRanges.push_back(nr);
  }
  // Swapped in only now, because the loop above reads the old vertices and indices.
  vertices = std::move(out);
  indices = std::move(outIndices);
  submeshes = std::move(newRanges);
}

void Mesh::SetColor(Color c) {
  Color32 c32 = Color32::From(c);
  for (Vertex& v : vertices) v.color = c32;
}

// Returns a description of the first problem found, or an empty string if there is none. The mesh
// is not changed.
std::string Mesh::Validate() const {
  if (indices.size() % 3 != 0)
    return fmt::format("mesh \"{}\": {} indices is not a whole number of triangles", name,
                       indices.size());
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return fmt::format("mesh \"{}\": index {} is {}, past the {} vertices", name, i, indices[i],
                         vertices.size());
  // The sum is made in size_t, so a huge start cannot wrap around and seem to fit.
  for (size_t s = 0; s < submeshes.size(); ++s)
    if (size_t{submeshes[s].indexStart} + submeshes[s].indexCount > indices.size() ||
        submeshes[s].indexCount % 3 != 0)
      return fmt::format(
          "mesh \"{}\": submesh {} (start {}, count {}) does not fit {} indices of whole triangles",
          name, s, submeshes[s].indexStart, submeshes[s].indexCount, indices.size());
  // Only positions are tested here; normals and texture coordinates are not.
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vector3 p = vertices[i].position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return fmt::format("mesh \"{}\": vertex {} has a position that is not a finite number", name,
                         i);
  }
  return {};
}

// ---------------------------------------------------------------- primitives

Mesh Mesh::Box(Vector3 size, Color color, Shading shading) {
  size = {PositiveOr("Box", "width", size.x, 1), PositiveOr("Box", "height", size.y, 1),
          PositiveOr("Box", "depth", size.z, 1)};
  Mesh m;
  const Color32 c = Color32::From(color);
  // Half sizes, as the box is centred on the origin.
  const Vector3 h = size * 0.5f;
  // Each face: its normal and two axes across it.
  const std::array<std::array<Vector3, 3>, 6> faces = {{
      {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
      {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
      {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
      {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}},
  }};
  for (const auto& [n, u, v] : faces) {
    // Scaling a unit axis by h picks out one half size. A box of (2, 4, 6) has h = (1, 2, 3), so
    // its +x face has centre (1, 0, 0), du (0, 0, 3) and dv (0, 2, 0).
    Vector3 center = Vector3::Scale(n, h), du = Vector3::Scale(u, h), dv = Vector3::Scale(v, h);
    uint32_t i00 = AddVertex(m, center - du - dv, n, {0, 0}, c);
    uint32_t i10 = AddVertex(m, center + du - dv, n, {1, 0}, c);
    uint32_t i01 = AddVertex(m, center - du + dv, n, {0, 1}, c);
    uint32_t i11 = AddVertex(m, center + du + dv, n, {1, 1}, c);
    // Opposite faces use the same two axes, so one of them would be wound backwards; AddQuad
    // settles it by the normal.
    AddQuad(m, i00, i10, i01, i11, n);
  }
  return Finish(std::move(m), "Box", shading);
}

Mesh Mesh::Plane(float width, float depth, int subdivisions, Color color, Shading shading) {
  width = PositiveOr("Plane", "width", width, 10);
  depth = PositiveOr("Plane", "depth", depth, 10);
  const int n = AtLeast("Plane", "subdivisions", subdivisions, 1);
  Mesh m;
  const Color32 c = Color32::From(color);
  // Vertices per row, one more than the quads: 2 subdivisions make 3 x 3 vertices and 4 quads.
  const uint32_t row = static_cast<uint32_t>(n + 1);
  for (int iz = 0; iz <= n; ++iz)
    for (int ix = 0; ix <= n; ++ix) {
      float u = static_cast<float>(ix) / static_cast<float>(n),
            v = static_cast<float>(iz) / static_cast<float>(n);
      // Subtracting 0.5 centres the plane on the origin, while u and v still run from 0 to 1.
      AddVertex(m, {(u - 0.5f) * width, 0, (v - 0.5f) * depth}, Vector3::up(), {u, v}, c);
    }
  for (uint32_t iz = 0; iz < static_cast<uint32_t>(n); ++iz)
    for (uint32_t ix = 0; ix < static_cast<uint32_t>(n); ++ix) {
      // The near left corner of the quad; adding 1 steps along x and adding row steps along z.
      uint32_t i00 = iz * row + ix;
      AddQuad(m, i00, i00 + 1, i00 + row, i00 + row + 1, Vector3::up());
    }
  return Finish(std::move(m), "Plane", shading);
}

Mesh Mesh::Sphere(float radius, int segments, int rings, Color color, Shading shading) {
  radius = PositiveOr("Sphere", "radius", radius, 0.5f);
  segments = AtLeast("Sphere", "segments", segments, 3);
  rings = AtLeast("Sphere", "rings", rings, 2);
  std::vector<ProfilePoint> profile;
  // phi runs from the top pole to the bottom one, so 8 rings need 9 profile points.
  for (int i = 0; i <= rings; ++i) {
    float phi = static_cast<float>(i) / static_cast<float>(rings) * kPi;
    // The sine of a float pi is not exactly 0; setting it puts the bottom pole on the axis, where
    // Lathe makes a tip.
    float s = i == rings ? 0.0f : std::sin(phi), c = std::cos(phi);
    // On a sphere the normal is the direction from the centre, so s and c serve for both, and v
    // falls from 1 at the top to 0.
    profile.push_back(
        {radius * s, radius * c, s, c, 1.0f - static_cast<float>(i) / static_cast<float>(rings)});
  }
  Mesh m;
  Lathe(m, profile, segments, Color32::From(color));
  return Finish(std::move(m), "Sphere", shading);
}

Mesh Mesh::Cylinder(float radius, float height, int segments, Color color, Shading shading) {
  radius = PositiveOr("Cylinder", "radius", radius, 0.5f);
  height = PositiveOr("Cylinder", "height", height, 2);
  segments = AtLeast("Cylinder", "segments", segments, 3);
  const Color32 c = Color32::From(color);
  Mesh m;
  // Two points with a level normal are enough for the straight side. With 16 segments it has 32
  // triangles, and the caps add 16 each.
  Lathe(m, {{radius, height / 2, 1, 0, 1}, {radius, -height / 2, 1, 0, 0}}, segments, c);
  Cap(m, radius, height / 2, true, segments, c);
  Cap(m, radius, -height / 2, false, segments, c);
  return Finish(std::move(m), "Cylinder", shading);
}

Mesh Mesh::Capsule(float radius, float height, int segments, int rings, Color color,
                   Shading shading) {
  radius = PositiveOr("Capsule", "radius", radius, 0.5f);
  height = PositiveOr("Capsule", "height", height, 2);
  segments = AtLeast("Capsule", "segments", segments, 3);
  rings = AtLeast("Capsule", "rings", rings, 2);
  // height counts the rounded ends, so below two radii they would overlap.
  if (height < 2 * radius) {
    Log::Warning("Mesh::Capsule: height {} is below twice the radius {}; using {}", height, radius,
                 2 * radius);
    height = 2 * radius;
  }
  // Rings are split between the two ends and an odd count rounds down: 5 gives 2 for each.
  const int half = std::max(1, rings / 2);
  const float core = height / 2 - radius;  // centre height of each rounded end
  std::vector<ProfilePoint> profile;
  // Adds a point on a circle around centerY. v follows the height, not phi, so a texture spreads
  // evenly from bottom to top.
  auto add = [&](float phi, float centerY) {
    float s = std::sin(phi), c = std::cos(phi);
    // Puts the bottom pole exactly on the axis, as in Sphere.
    if (std::fabs(phi - kPi) < 1e-6f) s = 0;
    float y = centerY + radius * c;
    profile.push_back({radius * s, y, s, c, (y + height / 2) / height});
  };
  // The upper end goes from the pole to its equator at +core, the lower one from -core down. Lathe
  // joins the two equators into the straight side. Radius 0.5 and height 2 give core 0.5, and 8
  // rings give 5 + 5 points.
  for (int i = 0; i <= half; ++i)
    add(static_cast<float>(i) / static_cast<float>(half) * kPi / 2, core);
  // With no straight middle the two equators would meet as a band of zero height.
  for (int i = core > 1e-6f ? 0 : 1; i <= half; ++i)
    add(kPi / 2 + static_cast<float>(i) / static_cast<float>(half) * kPi / 2, -core);
  Mesh m;
  Lathe(m, profile, segments, Color32::From(color));
  return Finish(std::move(m), "Capsule", shading);
}

Mesh Mesh::Cone(float radius, float height, int segments, Color color, Shading shading) {
  radius = PositiveOr("Cone", "radius", radius, 0.5f);
  height = PositiveOr("Cone", "height", height, 1);
  segments = AtLeast("Cone", "segments", segments, 3);
  const Color32 c = Color32::From(color);
  // The side's normal is perpendicular to the slope from the rim up to the tip.
  Vector2 n = Vector2{height, radius} / Vector2{height, radius}.Length();
  Mesh m;
  // Radius 3 and height 4 give the normal (0.8, 0.6), at right angles to the slope (-3, 4). The
  // top point has radius 0, so Lathe makes it a tip.
  Lathe(m, {{0, height / 2, n.x, n.y, 1}, {radius, -height / 2, n.x, n.y, 0}}, segments, c);
  Cap(m, radius, -height / 2, false, segments, c);
  return Finish(std::move(m), "Cone", shading);
}

// ---------------------------------------------------------------- merging

Mesh Mesh::Merge(std::span<const Part> parts, std::string name) {
  Mesh out;
  out.name = std::move(name);
  int submeshCount = 0;
  size_t vertexTotal = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Passed over quietly, since the second loop reports it.
    if (!parts[i].mesh) continue;
    if (parts[i].submesh < 0) {
      Log::Warning("Mesh::Merge(\"{}\"): part {} asks for submesh {}; using 0", out.name, i,
                   parts[i].submesh);
    }
    // The highest number asked for decides the count: parts for 0 and 2 make three submeshes, with
    // 1 left empty.
    submeshCount = std::max(submeshCount, std::max(0, parts[i].submesh) + 1);
    vertexTotal += parts[i].mesh->vertices.size();
  }
  out.vertices.reserve(vertexTotal);
  // A submesh is one unbroken run of indices, but its parts may be scattered, so triangles are
  // gathered per submesh first.
  std::vector<std::vector<uint32_t>> bySubmesh(static_cast<size_t>(submeshCount));
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    if (!part.mesh) {
      Log::Warning("Mesh::Merge(\"{}\"): part {} has no mesh; skipped", out.name, i);
      continue;
    }
    const Mesh& src = *part.mesh;
    // The part's indices count from 0, so they are shifted by the vertices already merged.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    bool invertible = false;
    // The inverse transpose keeps normals at right angles to their surface under uneven scale.
    // Stretching x by 2 turns the direction (1, 1, 0) into (0.5, 1, 0).
    Matrix4x4 normalMatrix = part.transform.Inverse(&invertible).Transpose();
    if (!invertible) normalMatrix = part.transform;  // flattened to nothing; any normal will do
    const Color tint = part.tint;
    for (const Vertex& v : src.vertices) {
      Vertex w = v;
      w.position = part.transform.MultiplyPoint3x4(v.position);
      w.normal = normalMatrix.MultiplyVector(v.normal).Normalized();
      w.color = Color32::From(v.color.ToColor() * tint);
      out.vertices.push_back(w);
    }
    // A negative determinant mirrors the part, which would turn its fronts inward; swapping two
    // corners below turns them back.
    const bool mirrored = part.transform.Determinant() < 0;
    auto& dst = bySubmesh[static_cast<size_t>(std::max(0, part.submesh))];
    // The source's own submeshes are not looked at: its triangles all go to the submesh the part
    // names.
    for (size_t k = 0; k + 2 < src.indices.size(); k += 3) {
      uint32_t a = src.indices[k], b = src.indices[k + 1], c = src.indices[k + 2];
      if (mirrored) std::swap(b, c);
      dst.insert(dst.end(), {base + a, base + b, base + c});
    }
  }
  // Start is read before the list is appended, so the ranges follow each other without gaps.
  for (auto& list : bySubmesh) {
    out.submeshes.push_back(
        {static_cast<uint32_t>(out.indices.size()), static_cast<uint32_t>(list.size())});
    out.indices.insert(out.indices.end(), list.begin(), list.end());
  }
  out.RecalculateBounds();
  return out;
}

// ---------------------------------------------------------------- shared primitives

namespace {
// One table serves both directions, so ParsePrimitive and PrimitiveName agree.
constexpr std::array<std::pair<Mesh::Primitive, std::string_view>, 6> kPrimitiveNames = {{
    {Mesh::Primitive::Box, "Box"},
    {Mesh::Primitive::Cylinder, "Cylinder"},
    {Mesh::Primitive::Sphere, "Sphere"},
    {Mesh::Primitive::Capsule, "Capsule"},
    {Mesh::Primitive::Cone, "Cone"},
    {Mesh::Primitive::Plane, "Plane"},
}};
}  // namespace

// The match is exact, including case. On false, *out keeps its old value.
bool Mesh::ParsePrimitive(std::string_view text, Primitive* out) {
  for (auto& [p, n] : kPrimitiveNames)
    if (n == text) {
      *out = p;
      return true;
    }
  return false;
}

std::string_view Mesh::PrimitiveName(Primitive primitive) {
  for (auto& [p, n] : kPrimitiveNames)
    if (p == primitive) return n;
  // Reached only by a value that is not in the table.
  return "?";
}

// Hands out one mesh per primitive and shading. It is const because its holders share it, and the
// cache's own pointer keeps it alive after they let go.
std::shared_ptr<const Mesh> Mesh::Shared(Primitive primitive, Shading shading) {
  static std::mutex mutex;
  static std::map<std::pair<Primitive, Shading>, std::shared_ptr<const Mesh>> cache;
  // Held while building too, so two threads asking at once do not both make the mesh.
  std::lock_guard lock(mutex);
  // A reference into the map: a new key starts as null, and filling the slot below stores the
  // mesh.
  auto& slot = cache[{primitive, shading}];
  if (!slot) {
    Mesh m;
    // White vertices leave a material's colour unchanged, as the two are multiplied. The sizes
    // given here are what an object's scale builds on.
    switch (primitive) {
      case Primitive::Box:
        m = Box({1, 1, 1}, Color::white(), shading);
        break;
      case Primitive::Cylinder:
        m = Cylinder(0.5f, 2, 16, Color::white(), shading);
        break;
      case Primitive::Sphere:
        m = Sphere(0.5f, 16, 8, Color::white(), shading);
        break;
      case Primitive::Capsule:
        m = Capsule(0.5f, 2, 16, 8, Color::white(), shading);
        break;
      case Primitive::Cone:
        m = Cone(0.5f, 1, 16, Color::white(), shading);
        break;
      case Primitive::Plane:
        m = Plane(10, 10, 1, Color::white(), shading);
        break;
    }
    slot = std::make_shared<const Mesh>(std::move(m));
  }
  return slot;
}

}  // namespace engine
