#pragma once
// The look of a checkpoint arrow: a solid chevron, bright on its face with a dark rim, under the
// arrow object that PointerFollow (or the cook's controller) turns. The arrow object keeps the
// heading the arrow rule gives it; the chevron points that way but leans its face towards the
// camera that draws it, so that it reads as a shape from the walking camera and from both chase
// cameras: seen from behind a way straight ahead stands up as "^", a way to the side lies as
// "<" or ">", a way back hangs as "v". One mesh and one draw.

#include <memory>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace engine {
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace game {

class PointerLook : public engine::Behaviour {
  KC_TYPE(PointerLook)

 public:
  // The drawn chevron, a child of the arrow object; made by Attach.
  engine::Ref<engine::Transform> chevron;

  // The chevron's world rotation for an arrow heading along `heading` (on the ground plane),
  // seen along `view` (from the camera towards the arrow): its tip (local +z) on the heading,
  // pulled round towards the screen's plane, and its face (local +y) towards the camera.
  static engine::Quaternion Facing(engine::Vector3 heading, engine::Vector3 view);
  // The heading of an arrow object turned by the arrow rule (lying with its +y along the way).
  static engine::Vector3 HeadingOf(const engine::Transform& arrow);
  // The shared chevron: about 1.2 m across, tip along +z, face up.
  static std::shared_ptr<const engine::Mesh> ChevronMesh();

  // Gives an arrow object its chevron (and this component), `size` times the shared mesh;
  // returns the chevron's renderer.
  static engine::MeshRenderer* Attach(engine::Transform& arrow, float size = 1);

  static void Describe(engine::TypeBuilder<PointerLook>& t);

  void LateUpdate() override;
};

}  // namespace game
