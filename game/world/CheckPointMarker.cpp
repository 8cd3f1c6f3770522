/*
 * Builds glowing markers out of child objects and animates them each frame. A static call (Attach
 * or Create) adds the marker component, hangs mesh parts under its object through Part and keeps
 * Refs to their transforms, which LateUpdate then scales, moves or turns. Both kinds draw the same
 * ring mesh and ring material, built on first use and held in function statics, so a change to
 * either shows on every marker. The checkpoint's marker reads no game state; the customer's asks
 * GameManager afresh each frame and hides its parts when a link in that chain is null.
 */
#include "game/world/CheckPointMarker.h"

#include <algorithm>
#include <cmath>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/world/GameModels.h"
#include "game/world/PointerLook.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"

namespace game {

using engine::Vector3;

namespace {

// Appends one flat four-cornered face, with corners given in order round its edge. The winding is
// chosen by comparing the face's own normal with `outward`, so callers may list corners either way
// round. All four vertices take `outward` unchanged as their normal, so it should be close to unit
// length.
void Quad(engine::Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  Vector3 n = Vector3::Cross(b - a, c - a);
  const bool flip = Vector3::Dot(n, outward) < 0;
  for (Vector3 p : {a, b, c, d})
    m.vertices.push_back({p, outward, {0, 0}, engine::Color32(255, 255, 255, 255)});
  const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
  const uint32_t flipped[6] = {0, 2, 1, 0, 3, 2};
  for (uint32_t i : flip ? flipped : order) m.indices.push_back(base + i);
}

// The part becomes a child of `parent`, so its position, turn and scale are relative to it. The
// material is shared, not copied: setting a colour through one part would tint the others.
engine::MeshRenderer* Part(engine::GameObject& parent, const char* name,
                           std::shared_ptr<const engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> material) {
  engine::GameObject* go = engine::Engine::Current().CreateGameObject(name, &parent.transform());
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->castShadows = false;
  r->SetSharedMaterials({std::move(material)});
  return r;
}

// Swings between -1 and 1; `speed` is in radians per unit of Time::time(), so Pulse(4) repeats
// about every 1.57 units.
float Pulse(float speed) {
  return std::sin(static_cast<float>(engine::Time::time()) * speed);
}

}  // namespace

std::shared_ptr<const engine::Mesh> CheckPointMarker::RingMesh() {
  static const std::shared_ptr<const engine::Mesh> mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "MarkerRing";
    constexpr int kSegments = 32;
    constexpr float kInner = 0.8f, kOuter = 1, kLow = 0, kHigh = 0.04f;
    // Three faces per segment (top, outer wall, inner wall) make 96 quads, 384 vertices and 576
    // indices. There is no underside, as the ring lies on the ground.
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = 2 * engine::kPi * static_cast<float>(i) / kSegments;
      const float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / kSegments;
      const Vector3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
      auto at = [](Vector3 d, float r, float y) { return Vector3{d.x * r, y, d.z * r}; };
      Quad(*m, at(d0, kInner, kHigh), at(d0, kOuter, kHigh), at(d1, kOuter, kHigh),
           at(d1, kInner, kHigh), Vector3::up());
      Quad(*m, at(d0, kOuter, kLow), at(d0, kOuter, kHigh), at(d1, kOuter, kHigh),
           at(d1, kOuter, kLow), (d0 + d1) * 0.5f);
      // The negative factor points the normal back towards the axis, which makes Quad wind the
      // inner wall to face the hole.
      Quad(*m, at(d0, kInner, kLow), at(d0, kInner, kHigh), at(d1, kInner, kHigh),
           at(d1, kInner, kLow), (d0 + d1) * -0.5f);
    }
    // The submesh spans the whole index list, so it can be added only once the loop has filled it.
    m->submeshes.push_back({0, static_cast<uint32_t>(m->indices.size())});
    m->RecalculateBounds();
    return m;
  }();
  return mesh;
}

std::shared_ptr<engine::Material> CheckPointMarker::RingMaterial() {
  static const std::shared_ptr<engine::Material> m = [] {
    auto mat = std::make_shared<engine::Material>("MarkerRing", engine::Color::Hex(0xffd23f));
    mat->emission = engine::Color::Hex(0xc88a10);
    return mat;
  }();
  return m;
}

std::shared_ptr<engine::Material> CheckPointMarker::BeamMaterial() {
  static const std::shared_ptr<engine::Material> m = [] {
    auto mat =
        std::make_shared<engine::Material>("MarkerBeam", engine::Color::Hex(0xfff0a0, 0.28f));
    mat->emission = engine::Color::Hex(0x8a6a20);
    mat->transparent = true;
    mat->flatShading = false;
    return mat;
  }();
  return m;
}

CheckPointMarker* CheckPointMarker::Attach(engine::GameObject& point, Vector3 size) {
  auto* marker = point.AddComponent<CheckPointMarker>();
  // Half the longer ground side, but at least 0.6: a size of 4 by 2 gives radius 2, and one of 1
  // by 1 gives 0.6. Height is ignored, and fabs lets a negative extent count by its length.
  marker->radius = std::max(0.6f, std::max(std::fabs(size.x), std::fabs(size.z)) * 0.5f);
  engine::MeshRenderer* ring = Part(point, "MarkerRing", RingMesh(), RingMaterial());
  ring->transform().SetLocalPosition({0, 0.03f, 0});
  marker->ring = &ring->transform();
  // Taller out in the street than in the kitchen, where it only has to clear a counter.
  const float height = marker->radius > 1.5f ? 14.0f : 5.0f;
  engine::MeshRenderer* beam =
      Part(point, "MarkerBeam",
           engine::Mesh::Shared(engine::Mesh::Primitive::Cylinder, engine::Mesh::Shading::Smooth),
           BeamMaterial());
  // With radius 2 the height is 14 and the beam radius 1.1, so the scale is (2.2, 7, 2.2) and the
  // centre sits at 7, which puts the foot on the ground for a cylinder two units high.
  const float beamRadius = std::min(marker->radius * 0.55f, 1.6f);
  beam->transform().SetLocalPosition({0, height / 2, 0});
  beam->transform().SetLocalScale({beamRadius * 2, height / 2, beamRadius * 2});
  marker->beam = &beam->transform();
  return marker;
}

void CheckPointMarker::LateUpdate() {
  // The checkpoint's own scale may change (moved to a vehicle's entry point); the ring keeps to
  // the trigger's footprint through it, so only its breathing is set here.
  if (engine::Transform* r = ring.get()) {
    // Radius 2 breathes between 1.86 and 2.14; y stays 1 so the thickness does not change.
    const float s = radius * (1 + 0.07f * Pulse(4));
    r->SetLocalScale({s, 1, s});
  }
}

void CheckPointMarker::Describe(engine::TypeBuilder<CheckPointMarker>& t) {
  t.Field("ring", &CheckPointMarker::ring)
      .Field("beam", &CheckPointMarker::beam)
      .Field("radius", &CheckPointMarker::radius);
}

// --- the customer to serve ---

ServeMarker* ServeMarker::Create() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* go = e.CreateGameObject("ServeMarker");
  auto* marker = go->AddComponent<ServeMarker>();
  engine::MeshRenderer* ring =
      Part(*go, "Ring", CheckPointMarker::RingMesh(), CheckPointMarker::RingMaterial());
  ring->transform().SetLocalScale({0.9f, 1, 0.9f});
  marker->ring = &ring->transform();
  engine::MeshRenderer* chevron =
      Part(*go, "Chevron", PointerLook::ChevronMesh(), CheckPointMarker::RingMaterial());
  chevron->transform().SetLocalScale(Vector3::one() * 0.45f);
  marker->chevron = &chevron->transform();
  return marker;
}

bool ServeMarker::Serving() {
  GameManager* manager = GameManager::Instance();
  LevelManager* levels = manager ? manager->levelManager.get() : nullptr;
  const CheckPoint* current = levels ? levels->CurrentCheckPoint() : nullptr;
  // `levels` can be read here because a non-null `current` was reached through it.
  if (!current || levels->levelFailed) return false;
  using State = CheckPoint::State;
  return current->checkPointState == State::DELIVER_ITEM ||
         current->checkPointState == State::ITEM_DELIVERED;
}

void ServeMarker::LateUpdate() {
  GameManager* manager = GameManager::Instance();
  engine::GameObject* customer =
      manager && manager->gameModels ? manager->gameModels->Customer() : nullptr;
  const bool show = customer && customer->activeInHierarchy() && Serving();
  // Only the parts are switched, never the marker's own object, since this method is what turns
  // them on again. SetActive is called just on a change.
  for (engine::Ref<engine::Transform>* part : {&ring, &chevron})
    if (engine::Transform* t = part->get(); t && t->gameObject().activeSelf() != show)
      t->gameObject().SetActive(show);
  if (!show) return;
  const Vector3 at = customer->transform().position();
  transform().SetPosition({at.x, at.y + 0.02f, at.z});
  if (engine::Transform* c = chevron.get()) {
    // Over the head, tip down, turning slowly so that it reads from any side.
    c->SetLocalPosition({0, 2.45f + 0.12f * Pulse(3), 0});
    const float spin = static_cast<float>(engine::Time::time()) * 90;
    // The right-hand turn applies first: it tips the chevron down, then the spin goes round the
    // vertical. Forward serves as the up hint because world up would be parallel to the look
    // direction.
    c->SetLocalRotation(engine::Quaternion::Euler(0, spin, 0) *
                        engine::Quaternion::LookRotation(Vector3{0, -1, 0}, Vector3::forward()));
  }
}

void ServeMarker::Describe(engine::TypeBuilder<ServeMarker>& t) {
  t.Field("ring", &ServeMarker::ring)
      .Field("chevron", &ServeMarker::chevron)
      .Getter("serving", [](const ServeMarker&) { return ServeMarker::Serving(); });
}

}  // namespace game
