/*
 * Checks the mesh generators, validation, merging, the shared primitives and normal recalculation.
 * A table of generators runs in both shadings through one set of checks on counts, bounds, normals
 * and winding. Two helpers derive a face's normal and centre from the index order, so that winding
 * can be judged apart from the stored normals. Tests that feed in bad input capture the log and
 * match each message as well as the repaired mesh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/render/Mesh.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::LogCapture;
using rendertest::Near;
using ::testing::HasSubstr;
using Shading = Mesh::Shading;

// One generator with its expected results. Only the smooth vertex count is stored, since the flat
// one follows from the triangles. The function pointer accepts the lambdas below because they
// capture nothing.
struct GeneratorCase {
  std::string label;
  Mesh (*make)(Shading);
  size_t smoothVertices;
  size_t triangles;
  Vector3 size;
  bool convex;  // every face looks away from the centre
};

// The smooth counts include duplicated corners. The plane with 2 subdivisions has 3 * 3 = 9
// vertices and 2 * 2 * 2 = 8 triangles. The sphere with 8 segments and 4 rings has 9 * 5 = 45
// vertices, the ninth column closing the seam, and 8 * 3 * 2 = 48 triangles, since the two pole
// rows have one triangle per segment instead of two. Changing a segment or ring count means
// working out both numbers again.
const GeneratorCase kGenerators[] = {
    {"Box",
     [](Shading s) {
       // Even smooth, a box needs 6 * 4 = 24 vertices instead of 8, because each corner carries a
       // different normal for each of its three faces.
       return Mesh::Box({1, 2, 3}, Color::white(), s);
     },
     24,
     12,
     {1, 2, 3},
     true},
    {"Plane",
     [](Shading s) { return Mesh::Plane(4, 6, 2, Color::white(), s); },
     9,
     8,
     {4, 0, 6},
     false},
    {"Sphere",
     [](Shading s) { return Mesh::Sphere(0.5f, 8, 4, Color::white(), s); },
     45,
     48,
     {1, 1, 1},
     true},
    {"Cylinder",
     [](Shading s) { return Mesh::Cylinder(0.5f, 2, 8, Color::white(), s); },
     38,
     32,
     {1, 2, 1},
     true},
    {"Capsule",
     [](Shading s) { return Mesh::Capsule(0.5f, 2, 8, 4, Color::white(), s); },
     54,
     64,
     {1, 2, 1},
     true},
    {"Cone",
     [](Shading s) { return Mesh::Cone(0.5f, 1, 8, Color::white(), s); },
     28,
     16,
     {1, 1, 1},
     true},
};

// The result is not normalized. Its direction follows the winding, its length is twice the
// triangle's area, and it is zero for a degenerate triangle, which the tests use to detect one.
Vector3 FaceNormal(const Mesh& m, size_t tri) {
  Vector3 a = m.vertices[m.indices[tri * 3]].position,
          b = m.vertices[m.indices[tri * 3 + 1]].position,
          c = m.vertices[m.indices[tri * 3 + 2]].position;
  return Vector3::Cross(b - a, c - a);
}

// For a convex shape around the origin this also serves as the outward direction. A mesh placed
// elsewhere must have its centre subtracted first.
Vector3 Centroid(const Mesh& m, size_t tri) {
  return (m.vertices[m.indices[tri * 3]].position + m.vertices[m.indices[tri * 3 + 1]].position +
          m.vertices[m.indices[tri * 3 + 2]].position) /
         3.0f;
}

TEST(MeshTest, GeneratorsGiveClosedOutwardFacingShapesOfTheRightCountsAndSize) {
  for (const auto& g : kGenerators)
    for (Shading shading : {Shading::Flat, Shading::Smooth}) {
      const bool flat = shading == Shading::Flat;
      SCOPED_TRACE(g.label + (flat ? " flat" : " smooth"));
      // Made inside the loop so that a warning is charged to the case that caused it.
      LogCapture log;
      Mesh m = g.make(shading);
      EXPECT_TRUE(log.Warnings().empty());
      EXPECT_EQ(m.Validate(), "");
      EXPECT_EQ(m.triangleCount(), g.triangles);
      // Flat shading gives every triangle three vertices of its own: the box has 12 * 3 = 36.
      EXPECT_EQ(m.vertexCount(), flat ? g.triangles * 3 : g.smoothVertices);
      ASSERT_EQ(m.submeshes.size(), 1u);
      EXPECT_EQ(m.submeshes[0].indexCount, m.indices.size());
      EXPECT_TRUE(Near(m.bounds.size(), g.size));
      EXPECT_TRUE(Near(m.bounds.center, {}));
      for (const auto& v : m.vertices) {
        ASSERT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        ASSERT_TRUE(m.bounds.Contains(v.position, 1e-5f));
      }
      for (size_t t = 0; t < m.triangleCount(); ++t) {
        Vector3 face = FaceNormal(m, t);
        ASSERT_GT(face.Length(), 0) << "triangle " << t << " has no area";
        // The winding agrees with the stored normals, and the front faces outside.
        for (int k = 0; k < 3; ++k)
          ASSERT_GT(
              Vector3::Dot(face, m.vertices[m.indices[t * 3 + static_cast<size_t>(k)]].normal), 0)
              << "triangle " << t;
        // The plane lies at y = 0, so its centroids are at right angles to its normal and would
        // give a dot product of 0. Up is used there instead.
        Vector3 away = g.convex ? Centroid(m, t) : Vector3::up();
        ASSERT_GT(Vector3::Dot(face, away), 0) << "triangle " << t << " faces inwards";
        if (flat) {
          ASSERT_TRUE(Near(m.vertices[m.indices[t * 3]].normal, face.Normalized()));
        }
      }
    }
}

TEST(MeshTest, SmoothSphereNormalsPointAlongTheRadius) {
  Mesh m = Mesh::Sphere(2, 12, 6, Color::white(), Shading::Smooth);
  for (const auto& v : m.vertices) {
    // With radius 2, dividing a position by 2 gives the unit normal expected on the next line.
    ASSERT_NEAR(v.position.Length(), 2.0f, 1e-4f);
    ASSERT_TRUE(Near(v.normal, v.position / 2.0f));
  }
}

TEST(MeshTest, VertexColourAndUvComeFromTheGenerator) {
  Mesh m = Mesh::Box(Vector3::one(), Color::Hex(0xff8000));
  for (const auto& v : m.vertices) {
    // The hex colour splits into ff = 255, 80 = 128 and 00 = 0, with full alpha.
    ASSERT_EQ(v.color, (Color32{255, 128, 0, 255}));
    ASSERT_GE(v.uv.x, 0);
    ASSERT_LE(v.uv.x, 1);
  }
}

TEST(MeshTest, BadSizesAndCountsAreReportedAndReplaced) {
  struct Case {
    std::string label;
    Mesh (*make)();
    std::vector<std::string> named;
    Vector3 size;
  };
  // The sphere's size shows what replaced the bad values: radius 0.5 and 3 segments. A triangle in
  // that circle spans 2 * 0.5 * sin 60 = 0.866 one way and 0.5 + 0.25 = 0.75 the other. The box
  // keeps its good height of 1, which gets no warning. The capsule's height rises to 2, twice its
  // radius, which leaves a ball.
  const Case cases[] = {
      {"sphere",
       [] { return Mesh::Sphere(-1, 2, 1); },
       {"radius -1", "segments 2", "rings 1"},
       {0.866f, 1, 0.75f}},
      {"box",
       [] {
         return Mesh::Box({0, 1, NAN});
       },
       {"width 0", "depth nan"},
       {1, 1, 1}},
      {"capsule",
       [] { return Mesh::Capsule(1, 1); },
       {"height 1 is below twice the radius"},
       {2, 2, 2}},
      {"plane", [] { return Mesh::Plane(2, 2, 0); }, {"subdivisions 0"}, {2, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture log;
    Mesh m = c.make();
    EXPECT_EQ(m.Validate(), "");
    EXPECT_GT(m.triangleCount(), 0u);
    EXPECT_TRUE(Near(m.bounds.size(), c.size, 1e-3f));
    auto lines = log.Warnings();
    // One warning per bad argument, in argument order. The assertion stops the test before the
    // loop can index past the captured lines.
    ASSERT_EQ(lines.size(), c.named.size());
    for (size_t i = 0; i < c.named.size(); ++i) EXPECT_THAT(lines[i], HasSubstr(c.named[i]));
  }
}

TEST(MeshTest, ValidateNamesWhatIsWrong) {
  Mesh good = Mesh::Box();
  struct Case {
    std::string label;
    void (*spoil)(Mesh&);
    std::string says;
  };
  // Each entry breaks one thing in a box of 36 indices. Adding 3 to the submesh keeps whole
  // triangles, so only its length is wrong. Dropping one index leaves 35, which also makes the
  // submesh too long, but the message must still mention the partial triangle.
  const Case cases[] = {
      {"index past the end", [](Mesh& m) { m.indices[4] = 999; }, "index 4 is 999"},
      {"partial triangle", [](Mesh& m) { m.indices.pop_back(); },
       "not a whole number of triangles"},
      {"submesh too long", [](Mesh& m) { m.submeshes[0].indexCount += 3; }, "submesh 0"},
      {"nan position", [](Mesh& m) { m.vertices[2].position.y = NAN; }, "vertex 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh copy per case keeps one case's damage out of the next.
    Mesh m = good;
    c.spoil(m);
    EXPECT_THAT(m.Validate(), HasSubstr(c.says));
  }
}

TEST(MeshTest, MergeKeepsEveryVertexPlacedTintedAndGroupedBySubmesh) {
  auto box =
      std::make_shared<const Mesh>(Mesh::Box(Vector3::one(), Color::white(), Shading::Smooth));
  auto cone = std::make_shared<const Mesh>(Mesh::Cone(0.5f, 1, 6, Color::white(), Shading::Flat));
  Quaternion turn = Quaternion::Euler(0, 90, 30);
  // The submesh numbers run against the listing order on purpose of the checks below: the box
  // comes first but goes to submesh 1. The empty third part must be reported by its position and
  // skipped.
  std::vector<Mesh::Part> parts = {
      {box, Matrix4x4::Translate({2, 0, 0}), Color::Hex(0xff0000), 1},
      {cone, Matrix4x4::TRS({-3, 1, 0}, turn, {2, 2, 2}), Color::white(), 0},
      {nullptr, Matrix4x4::identity(), Color::white(), 0},
  };
  LogCapture log;
  Mesh m = Mesh::Merge(parts, "Van");
  EXPECT_THAT(log.Warnings(), ::testing::ElementsAre(HasSubstr("part 2 has no mesh")));
  EXPECT_EQ(m.Validate(), "");
  EXPECT_EQ(m.vertexCount(), box->vertexCount() + cone->vertexCount());
  EXPECT_EQ(m.triangleCount(), box->triangleCount() + cone->triangleCount());

  // Vertices stay in the order of the parts, although the indices are regrouped by submesh.
  for (size_t i = 0; i < box->vertexCount(); ++i) {
    ASSERT_TRUE(Near(m.vertices[i].position, box->vertices[i].position + Vector3{2, 0, 0}));
    ASSERT_EQ(m.vertices[i].color, (Color32{255, 0, 0, 255}));
  }
  const size_t base = box->vertexCount();
  for (size_t i = 0; i < cone->vertexCount(); ++i) {
    const auto& src = cone->vertices[i];
    ASSERT_TRUE(
        Near(m.vertices[base + i].position, Vector3{-3, 1, 0} + turn * (src.position * 2.0f)));
    ASSERT_TRUE(Near(m.vertices[base + i].normal, turn * src.normal));
  }
  // Submesh 0 holds the cone (listed second), submesh 1 the box.
  ASSERT_EQ(m.submeshes.size(), 2u);
  EXPECT_EQ(m.submeshes[0].indexCount, cone->indices.size());
  EXPECT_EQ(m.submeshes[1].indexStart, cone->indices.size());
  EXPECT_EQ(m.submeshes[1].indexCount, box->indices.size());
  // The cone's indices must be shifted past the box's vertices, or its triangles would be drawn
  // from the box.
  for (uint32_t k = 0; k < m.submeshes[0].indexCount; ++k) ASSERT_GE(m.indices[k], base);
  // The box reaches 2 + 0.5 = 2.5; the cone sits around x = -3 and cannot reach that far.
  EXPECT_FLOAT_EQ(m.bounds.max().x, 2.5f);
  for (const auto& v : m.vertices) ASSERT_TRUE(m.bounds.Contains(v.position, 1e-5f));
}

TEST(MeshTest, MergingThroughAMirrorKeepsFrontsOutside) {
  auto sphere = std::make_shared<const Mesh>(Mesh::Sphere(1, 8, 4));
  // A scale of -1 on one axis reverses the winding, so a merge that kept the index order would
  // turn each face inwards.
  Mesh::Part part{sphere, Matrix4x4::TRS({5, 0, 0}, Quaternion::identity(), {-1, 1, 1})};
  Mesh m = Mesh::Merge(std::span(&part, 1));
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    // The sphere's centre is at x = 5, so it is taken off before the centroid can serve as the
    // outward direction.
    ASSERT_GT(Vector3::Dot(FaceNormal(m, t), Centroid(m, t) - Vector3{5, 0, 0}), 0)
        << "triangle " << t;
    ASSERT_GT(Vector3::Dot(FaceNormal(m, t), m.vertices[m.indices[t * 3]].normal), 0)
        << "triangle " << t;
  }
}

TEST(MeshTest, SharedPrimitivesAreMadeOncePerKindAndShading) {
  for (auto p : {Mesh::Primitive::Box, Mesh::Primitive::Cylinder, Mesh::Primitive::Sphere,
                 Mesh::Primitive::Capsule, Mesh::Primitive::Cone, Mesh::Primitive::Plane}) {
    std::string name(Mesh::PrimitiveName(p));
    SCOPED_TRACE(name);
    Mesh::Primitive parsed{};
    ASSERT_TRUE(Mesh::ParsePrimitive(name, &parsed));
    EXPECT_EQ(parsed, p);
    auto a = Mesh::Shared(p), b = Mesh::Shared(p), smooth = Mesh::Shared(p, Shading::Smooth);
    // Compares pointers: the same request must return the same mesh object, not an equal copy.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, smooth);
    EXPECT_EQ(a->name, name);
    EXPECT_LT(smooth->vertexCount(), a->vertexCount());
  }
  Mesh::Primitive unused{};
  EXPECT_FALSE(Mesh::ParsePrimitive("Torus", &unused));
}

TEST(MeshTest, RecalculatedNormalsOfASmoothSphereMatchTheSurface) {
  Mesh m = Mesh::Sphere(1, 16, 8, Color::white(), Shading::Smooth);
  Mesh copy = m;
  copy.RecalculateNormals();
  // Seam and pole corners are not shared, so only the body of the sphere is compared.
  for (size_t i = 0; i < m.vertexCount(); ++i)
    if (std::fabs(m.vertices[i].position.y) < 0.9f) {
      // A recalculated normal averages flat faces, so it only comes near the true one. A dot
      // product of 0.95 allows about 18 degrees.
      ASSERT_GT(Vector3::Dot(copy.vertices[i].normal, m.vertices[i].normal), 0.95f);
    }
}

}  // namespace
}  // namespace engine
