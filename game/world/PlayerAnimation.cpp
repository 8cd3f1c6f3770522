/*
 * Once the bike's acceleration reads below zero, the animator's "Back" layer goes to full weight,
 * and nothing here lowers it again.
 */
#include "game/world/PlayerAnimation.h"

#include "platform/bikekit/BikeController.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void PlayerAnimation::Describe(engine::TypeBuilder<PlayerAnimation>& t) {
  t.Field("bikeControl", &PlayerAnimation::bikeControl)
      .Field("animator", &PlayerAnimation::animator)
      .Field("currentPosition", &PlayerAnimation::currentPosition);
}

void PlayerAnimation::SetBikeControl(bikekit::BikeController* bike) {
  bikeControl = bike;
}

void PlayerAnimation::Start() {
  currentPosition = &transform();
  // Replaces whatever the field held with the animator found from this component.
  animator = GetComponent<engine::Animator>();
}

void PlayerAnimation::Update() {
  const bikekit::BikeController* bike = bikeControl.get();
  engine::Animator* a = animator.get();
  // Zero acceleration does not count as backing up, so it leaves the layer's weight alone.
  if (!bike || !a || bike->acceleration() >= 0) return;
  // A controller without the layer has already been reported by the animator's own lookups.
  if (int back = a->GetLayerIndex("Back"); back >= 0) a->SetLayerWeight(back, 1);
}

}  // namespace game
