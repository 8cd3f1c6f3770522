#pragma once
// Triangle meshes made in code: the low-poly primitives every model is built from, and merging
// of many placed parts into one mesh so that a whole model is one draw call.
//
// Winding: for a triangle (a, b, c), Cross(b - a, c - a) points out of its front face. In the
// engine's left-handed world that is clockwise as seen on screen (glFrontFace(GL_CW)).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Bounds.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Matrix4x4.h"

namespace engine {

class Mesh {
 public:
  // Interleaved and tightly packed, ready for one vertex buffer.
  struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color32 color;
  };
  // A range of indices drawn with one material.
  struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
  };
  // One placed piece for Merge: its vertex colours are multiplied by tint, and it lands in the
  // given submesh of the result.
  struct Part {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 transform;
    Color tint = Color::white();
    int submesh = 0;
  };
  // Flat: every triangle has its own three corners carrying the face normal (hard facets).
  // Smooth: corners shared along curved surfaces with the surface normal; edges of a box, or
  // between a cylinder's side and caps, stay hard.
  enum class Shading { Flat, Smooth };
  enum class Primitive { Box, Cylinder, Sphere, Capsule, Cone, Plane };

  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<SubMesh> submeshes;
  Bounds bounds;

  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return indices.size() / 3; }

  void RecalculateBounds();
  // Smooth normals: each vertex gets the area-weighted average of the faces that use it.
  void RecalculateNormals();
  // Splits every triangle into corners of its own with the face normal; drops zero-area ones.
  void Flatten();
  void SetColor(Color c);
  // What is wrong with the mesh (indices out of range, a count not a multiple of three, a
  // submesh past the end, a position that is not a finite number), or empty.
  std::string Validate() const;

  // Centred on the origin, sized like the engine's usual primitives. Counts below the minimum
  // (3 segments, 2 rings) and sizes not above 0 are logged and replaced.
  static Mesh Box(Vector3 size = Vector3::one(), Color color = Color::white(),
                  Shading shading = Shading::Flat);
  // In the x-z plane facing +y; subdivisions per side.
  static Mesh Plane(float width = 10, float depth = 10, int subdivisions = 1,
                    Color color = Color::white(), Shading shading = Shading::Flat);
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 8,
                     Color color = Color::white(), Shading shading = Shading::Flat);
  // Along y.
  static Mesh Cylinder(float radius = 0.5f, float height = 2, int segments = 16,
                       Color color = Color::white(), Shading shading = Shading::Flat);
  // Along y; height counts the rounded ends and is raised to 2 * radius if below.
  static Mesh Capsule(float radius = 0.5f, float height = 2, int segments = 16, int rings = 8,
                      Color color = Color::white(), Shading shading = Shading::Flat);
  // Base at -height / 2, tip at +height / 2.
  static Mesh Cone(float radius = 0.5f, float height = 1, int segments = 16,
                   Color color = Color::white(), Shading shading = Shading::Flat);

  // Keeps every vertex of every part, placed by the part's transform; a mirroring transform
  // keeps the faces' fronts outside. A part without a mesh is logged and skipped.
  static Mesh Merge(std::span<const Part> parts, std::string name = "Merged");

  // One unit-sized white primitive per kind and shading, shared by everyone who asks.
  static std::shared_ptr<const Mesh> Shared(Primitive primitive, Shading shading = Shading::Flat);
  static bool ParsePrimitive(std::string_view text, Primitive* out);
  static std::string_view PrimitiveName(Primitive primitive);
};

}  // namespace engine
