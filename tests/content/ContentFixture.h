#pragma once
// What the content tests share: the real content folder, the game's textures registered, an
// engine to build prefabs in, and footprints of colliders on the ground plane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "game/world/DishTextures.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/content/Prefab.h"

namespace content_test {

inline std::filesystem::path ContentFolder() {
  return std::filesystem::path(KC_SOURCE_DIR) / "content";
}
inline std::filesystem::path PrefabFolder() {
  return ContentFolder() / "prefabs";
}

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override { game::RegisterGameTextures(); }
  void TearDown() override { engine::TextureLibrary::Clear(); }

  // Builds content/prefabs/<name>.json, failing the test with the loader's message if it cannot.
  engine::GameObject* Make(const std::string& name) {
    std::string err;
    auto prefab = engine::Prefab::Load(name, &err, PrefabFolder());
    EXPECT_TRUE(prefab) << err;
    return prefab ? prefab->Instantiate() : nullptr;
  }

  engine::Engine engine_;
};

// A rectangle on the ground plane (x, z): centre, unit axes and half extents along them.
struct Footprint {
  engine::Vector2 centre;
  engine::Vector2 u{1, 0}, v{0, 1};
  float hu = 0, hv = 0;
};

inline float Dot2(engine::Vector2 a, engine::Vector2 b) {
  return a.x * b.x + a.y * b.y;
}

// True when the two rectangles overlap by more than `slack` (separating axes).
inline bool Overlap(const Footprint& a, const Footprint& b, float slack = 0.01f) {
  const engine::Vector2 d{b.centre.x - a.centre.x, b.centre.y - a.centre.y};
  for (engine::Vector2 axis : {a.u, a.v, b.u, b.v}) {
    const float ra = a.hu * std::fabs(Dot2(a.u, axis)) + a.hv * std::fabs(Dot2(a.v, axis));
    const float rb = b.hu * std::fabs(Dot2(b.u, axis)) + b.hv * std::fabs(Dot2(b.v, axis));
    if (std::fabs(Dot2(d, axis)) >= ra + rb - slack) return false;
  }
  return true;
}

inline bool Contains(const Footprint& f, engine::Vector2 p) {
  const engine::Vector2 d{p.x - f.centre.x, p.y - f.centre.y};
  return std::fabs(Dot2(d, f.u)) <= f.hu && std::fabs(Dot2(d, f.v)) <= f.hv;
}

// The ground footprint of a placed part's own collider, as the physics world would see it:
// position, yaw and the x and z of its scale. A circle counts as the square around it.
inline std::optional<Footprint> FootprintOf(const engine::PrefabPart& p) {
  if (!p.collider) return std::nullopt;
  const float yaw = p.rotation.y * engine::kDeg2Rad;
  Footprint f;
  f.u = {std::cos(yaw), -std::sin(yaw)};
  f.v = {std::sin(yaw), std::cos(yaw)};
  const float cx = p.collider->center.x * p.scale.x, cz = p.collider->center.z * p.scale.z;
  f.centre = {p.position.x + cx * f.u.x + cz * f.v.x, p.position.z + cx * f.u.y + cz * f.v.y};
  if (p.collider->circle) {
    f.hu = f.hv = p.collider->radius * std::max(std::fabs(p.scale.x), std::fabs(p.scale.z));
  } else {
    f.hu = std::fabs(p.collider->size.x * p.scale.x) / 2;
    f.hv = std::fabs(p.collider->size.z * p.scale.z) / 2;
  }
  return f;
}

// A road stretch from a to b, `width` wide, crossings included.
inline Footprint RoadStretch(engine::Vector3 a, engine::Vector3 b, float width) {
  Footprint f;
  const float dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
  f.centre = {(a.x + b.x) / 2, (a.z + b.z) / 2};
  f.u = {dx / len, dz / len};
  f.v = {-f.u.y, f.u.x};
  f.hu = len / 2 + width / 2;
  f.hv = width / 2;
  return f;
}

}  // namespace content_test
