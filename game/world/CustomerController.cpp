#include "game/world/CustomerController.h"

#include "platform/engine/animation/Animator.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void CustomerController::Describe(engine::TypeBuilder<CustomerController>& t) {
  t.Field("player", &CustomerController::player)
      .Field("animator", &CustomerController::animator)
      .Field("lookAtPlayer", &CustomerController::lookAtPlayer);
}

void CustomerController::Awake() {
  standing_ = transform().localRotation();
  placed_ = true;
}

void CustomerController::Start() {
  animator = GetComponent<engine::Animator>();
}

void CustomerController::LookAtPlayer(engine::Transform* player_) {
  player = player_;
  lookAtPlayer = player_ != nullptr;
  // Asked before Start when the first level starts at once.
  if (!animator) animator = GetComponent<engine::Animator>();
  if (engine::Animator* a = animator.get()) a->SetBool("wave", lookAtPlayer);
}

void CustomerController::ResetHeading() {
  LookAtPlayer(nullptr);
  // One whose group has not shown yet has not woken, nor turned.
  if (placed_) transform().SetLocalRotation(standing_);
}

void CustomerController::Update() {
  if (!lookAtPlayer) return;
  if (engine::Transform* target = player.get()) transform().LookAt(target->position());
}

}  // namespace game
