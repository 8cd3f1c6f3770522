/*
 * Turns the arrow towards the checkpoint every frame while both references are set, and lets
 * callers show or hide it.
 */
#include "game/world/PointerFollow.h"

#include "platform/engine/core/GameObject.h"

namespace game {

void PointerFollow::Describe(engine::TypeBuilder<PointerFollow>& t) {
  t.Field("pointer", &PointerFollow::pointer)
      .Field("checkPoint", &PointerFollow::checkPoint)
      .Op("SetPointer", &PointerFollow::SetPointer);
}

void PointerFollow::SetPointer(bool status) {
  if (engine::Transform* arrow = pointer.get()) arrow->gameObject().SetActive(status);
}

void PointerFollow::Update() {
  engine::Transform* arrow = pointer.get();
  engine::Transform* target = checkPoint.get();
  if (!arrow || !target) return;
  arrow->LookAt(target->position());
  // The arrow model lies flat; only its heading follows the target.
  engine::Vector3 e = arrow->eulerAngles();
  // Has to come after LookAt, which also tilts the arrow towards the target's height; the fixed 90
  // replaces that pitch.
  arrow->SetEulerAngles({90, e.y, e.z});
}

}  // namespace game
