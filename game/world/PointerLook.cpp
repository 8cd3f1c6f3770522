#include "game/world/PointerLook.h"

#include <array>
#include <cmath>
#include <vector>

#include "platform/engine/core/Color32.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"

namespace game {

using engine::Vector3;

namespace {

Vector3 Unit(Vector3 v, Vector3 fallback) {
  const float len = v.Length();
  return len > 1e-4f ? v / len : fallback;
}

// The chevron's outline on its face plane (x across, z along the tip), as two convex arms.
constexpr std::array<std::array<float, 2>, 6> kOutline{
    {{0, 0.6f}, {0.62f, 0.0f}, {0.62f, -0.4f}, {0, 0.2f}, {-0.62f, -0.4f}, {-0.62f, 0.0f}}};
constexpr std::array<std::array<int, 4>, 2> kArms{{{0, 1, 2, 3}, {0, 3, 4, 5}}};

void AddTriangle(engine::Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 outward,
                 engine::Color32 colour) {
  if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0) std::swap(b, c);
  const Vector3 n = Unit(Vector3::Cross(b - a, c - a), outward);
  const auto base = static_cast<uint32_t>(m.vertices.size());
  for (Vector3 p : {a, b, c}) m.vertices.push_back({p, n, {0, 0}, colour});
  for (uint32_t i = 0; i < 3; ++i) m.indices.push_back(base + i);
}

// One extruded chevron between heights y0 and y1, scaled across its face by `grow` about the
// middle; face colour on top and bottom, side colour round the edge.
void AddSlab(engine::Mesh& m, float y0, float y1, float grow, engine::Color32 face,
             engine::Color32 side) {
  auto at = [&](int i, float y) {
    return Vector3{kOutline[i][0] * grow, y, kOutline[i][1] * grow - 0.1f * (grow - 1)};
  };
  for (const auto& arm : kArms) {
    for (float y : {y0, y1}) {
      const Vector3 out{0, y == y1 ? 1.0f : -1.0f, 0};
      AddTriangle(m, at(arm[0], y), at(arm[1], y), at(arm[2], y), out, face);
      AddTriangle(m, at(arm[0], y), at(arm[2], y), at(arm[3], y), out, face);
    }
  }
  // The rim runs round the whole outline.
  for (size_t i = 0; i < kOutline.size(); ++i) {
    const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % kOutline.size());
    const Vector3 p = at(a, y0), q = at(b, y0);
    const Vector3 edge = q - p;
    // Outward for a clockwise outline seen from above: the edge turned a quarter to its left.
    const Vector3 out{-edge.z, 0, edge.x};
    AddTriangle(m, p, q, at(b, y1), out, side);
    AddTriangle(m, p, at(b, y1), at(a, y1), out, side);
  }
}

}  // namespace

Vector3 PointerLook::HeadingOf(const engine::Transform& arrow) {
  Vector3 d = arrow.up();
  d.y = 0;
  return Unit(d, Unit({arrow.forward().x, 0, arrow.forward().z}, Vector3::forward()));
}

engine::Quaternion PointerLook::Facing(Vector3 heading, Vector3 view) {
  const Vector3 d = Unit({heading.x, 0, heading.z}, Vector3::forward());
  const Vector3 v = Unit(view, Vector3::forward());
  const float along = Vector3::Dot(d, v);
  // Most of the part along the line of sight is taken out, and what goes away from the camera
  // turns upwards on screen (towards it, downwards), so a way ahead never shrinks to a sliver.
  const Vector3 tip = Unit(d - v * (along * 0.8f) + Vector3::up() * (0.35f * along), d);
  const Vector3 toCamera = v * -1.0f;
  const Vector3 face = Unit(toCamera - tip * Vector3::Dot(toCamera, tip), Vector3::up());
  return engine::Quaternion::LookRotation(tip, face);
}

std::shared_ptr<const engine::Mesh> PointerLook::ChevronMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "Chevron";
    // A dark rim behind and round the bright face: it stands out on sky, road and wall alike.
    AddSlab(*m, -0.2f, -0.08f, 1.22f, engine::Color32(70, 24, 8, 255),
            engine::Color32(50, 16, 6, 255));
    AddSlab(*m, -0.1f, 0.1f, 1.0f, engine::Color32(255, 176, 40, 255),
            engine::Color32(220, 88, 30, 255));
    m->submeshes.push_back({0, static_cast<uint32_t>(m->indices.size())});
    m->RecalculateBounds();
    return m;
  }();
  return mesh;
}

engine::MeshRenderer* PointerLook::Attach(engine::Transform& arrow, float size) {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* go = e.CreateGameObject("Chevron", &arrow);
  go->transform().SetLocalScale(Vector3::one() * size);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->mesh = ChevronMesh();
  renderer->castShadows = false;
  static const std::shared_ptr<engine::Material> material = [] {
    auto m = std::make_shared<engine::Material>("Chevron");
    m->emission = engine::Color::Hex(0x6a3a10);
    return m;
  }();
  renderer->SetSharedMaterials({material});
  auto* look = arrow.gameObject().AddComponent<PointerLook>();
  look->chevron = &go->transform();
  return renderer;
}

void PointerLook::LateUpdate() {
  engine::Transform* model = chevron.get();
  if (!model) return;
  const engine::Camera* camera = engine::Camera::main();
  const Vector3 at = transform().position();
  const Vector3 view = camera ? at - camera->transform().position() : Vector3{0, -0.5f, 1};
  model->SetRotation(Facing(HeadingOf(transform()), view));
}

void PointerLook::Describe(engine::TypeBuilder<PointerLook>& t) {
  t.Field("chevron", &PointerLook::chevron);
}

}  // namespace game
