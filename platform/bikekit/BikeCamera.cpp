/*
 * After the frame's updates, picks the transform to follow, passes on the knock count if it
 * carries a BikeController, and lets the chase view move the camera.
 */
#include "platform/bikekit/BikeCamera.h"

#include "platform/bikekit/BikeController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace bikekit {

engine::Transform* BikeCamera::Followed() {
  if (engine::Transform* t = target.get()) return t;
  BikeController* b = ridden_.get();
  // The scene is searched only when the remembered bike is gone or disabled, though on every call
  // while none is found. Clearing placed treats the new bike as a fresh start, as OnEnable does.
  if (!b || !b->isActiveAndEnabled()) {
    b = engine::Engine::Current().FindObjectOfType<BikeController>();
    ridden_ = b;
    view_.placed = false;
  }
  return b ? &b->transform() : nullptr;
}

void BikeCamera::OnEnable() {
  view_.placed = false;
}

void BikeCamera::LateUpdate() {
  engine::Transform* followed = Followed();
  if (!followed) return;
  if (const auto* bike = followed->gameObject().GetComponent<BikeController>())
    view_.WatchKnocks(bike->state().bumps, bike->state().lastBump);
  view_.Step(*followed, transform(), distance, height, lookHeight, rotationDamping,
             static_cast<float>(engine::Time::deltaTime()));
}

void BikeCamera::Describe(engine::TypeBuilder<BikeCamera>& t) {
  t.Field("target", &BikeCamera::target)
      .Field("distance", &BikeCamera::distance)
      .Field("height", &BikeCamera::height)
      .Field("lookHeight", &BikeCamera::lookHeight)
      .Field("rotationDamping", &BikeCamera::rotationDamping);
}

}  // namespace bikekit
