/*
 * Moves the camera once a frame, in LateUpdate: it settles what to follow, reports that van's
 * knocks to the chase view, then has the view place this object's transform. The view keeps
 * heading, wall pull and shake between frames.
 */
#include "platform/carkit/CarCamera.h"

#include "platform/carkit/CarController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace carkit {

engine::Transform* CarCamera::Followed() {
  if (engine::Transform* t = target.get()) return t;
  CarController* c = driven_.get();
  if (!c || !c->isActiveAndEnabled()) {
    // Looked up only when the van we had stops being driven, not every frame.
    c = engine::Engine::Current().FindObjectOfType<CarController>();
    driven_ = c;
    // Without this the heading and the wall pull would ease over from where they stood for the
    // previous van; unplaced, the next Step snaps both.
    view_.placed = false;
  }
  return c ? &c->transform() : nullptr;
}

void CarCamera::OnEnable() {
  view_.placed = false;
}

void CarCamera::LateUpdate() {
  engine::Transform* followed = Followed();
  if (!followed) return;
  // A target need not be a van, and then there are no knocks to watch. Watching before Step lets a
  // new knock shake this very frame.
  if (const auto* van = followed->gameObject().GetComponent<CarController>())
    view_.WatchKnocks(van->state().bumps, van->state().lastBump);
  view_.Step(*followed, transform(), thirdPersonDistance, thirdPersonHeight, lookHeight,
             rotationDamping, static_cast<float>(engine::Time::deltaTime()));
}

void CarCamera::Describe(engine::TypeBuilder<CarCamera>& t) {
  t.Field("target", &CarCamera::target)
      .Field("thirdPersonDistance", &CarCamera::thirdPersonDistance)
      .Field("thirdPersonHeight", &CarCamera::thirdPersonHeight)
      .Field("lookHeight", &CarCamera::lookHeight)
      .Field("rotationDamping", &CarCamera::rotationDamping);
}

}  // namespace carkit
