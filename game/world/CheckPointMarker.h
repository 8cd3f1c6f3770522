#pragma once
// What makes a checkpoint read from across the kitchen and from down the street: a glowing ring
// on the ground the size of its trigger, pulsing gently, and a beam of light standing up out of
// it, seen over roofs from the chase cameras. The marker's parts are children of the checkpoint's
// object, so they show exactly while it does (only the current checkpoint is shown); the
// checkpoint's own sparkles stay as they are. ServeMarker below marks the customer to serve.
//
// Cheap on purpose: two shared meshes and two shared materials, one draw each, and nothing but a
// scale changed per frame.

#include <memory>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace engine {
class GameObject;
class Mesh;
class Material;
}  // namespace engine

namespace game {

class CheckPointMarker : public engine::Behaviour {
  KC_TYPE(CheckPointMarker)

 public:
  engine::Ref<engine::Transform> ring;
  engine::Ref<engine::Transform> beam;
  // The ring's radius at rest, metres.
  float radius = 1;

  // Gives a checkpoint object its ring and beam, for a trigger of `size` (metres).
  static CheckPointMarker* Attach(engine::GameObject& point, engine::Vector3 size);
  // A flat ring between radii 0.8 and 1, a few centimetres thick, facing up.
  static std::shared_ptr<const engine::Mesh> RingMesh();
  static std::shared_ptr<engine::Material> RingMaterial();
  static std::shared_ptr<engine::Material> BeamMaterial();

  static void Describe(engine::TypeBuilder<CheckPointMarker>& t);

  void LateUpdate() override;
};

// A ring under the customer the order is for and a chevron bobbing over their head, from the
// moment the player sets off until the hand-over; it follows GameModels.Customer().
class ServeMarker : public engine::Behaviour {
  KC_TYPE(ServeMarker)

 public:
  engine::Ref<engine::Transform> ring;
  engine::Ref<engine::Transform> chevron;

  static ServeMarker* Create();
  // Whether the route is between setting off and the hand-over (the customer waits).
  static bool Serving();

  static void Describe(engine::TypeBuilder<ServeMarker>& t);

  void LateUpdate() override;
};

}  // namespace game
