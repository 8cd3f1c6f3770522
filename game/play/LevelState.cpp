/*
 * Carries out the step a delivery has reached and points the player to the next one. SetLevelState
 * picks the action from the current checkpoint's state: short steps finish at once through
 * AddLevelProgress, timed ones start a coroutine that ends in MoveRouteOn. The pick-up is a chain,
 * in which PickItem starts the clock hand's turn and the turn's completion starts
 * ActiveLevelProbes. sequenceUnderway_ spans each timed step, and EndSequences clears it when an
 * attempt is dropped. Sequences wait out a failed attempt in WhileLevelFailed before they touch
 * the route.
 */
#include "game/play/LevelState.h"

#include <cstddef>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelTimer.h"
#include "game/play/TimerPlate.h"
#include "game/play/UIManager.h"
#include "game/world/CustomerController.h"
#include "game/world/GameModels.h"
#include "game/world/PointerFollow.h"
#include "game/world/SettingManager.h"
#include "game/world/SoundEffects.h"
#include "game/world/VehicleController.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/PlayerMarker.h"
#include "platform/navigator/RouteGuide.h"
#include "platform/tween/Tween.h"

namespace game {

using State = CheckPoint::State;

void LevelState::Describe(engine::TypeBuilder<LevelState>& t) {
  t.Field("levelManager", &LevelState::levelManager)
      .Field("clock", &LevelState::clock)
      .Field("clockNeedle", &LevelState::clockNeedle)
      .Op("SetLevelState", &LevelState::SetLevelState)
      .Op("SetCheckPoints", &LevelState::SetCheckPoints)
      .Op("SetPlayer", &LevelState::SetPlayer);
}

void LevelState::Start() {
  if (GameManager* manager = GameManager::Instance()) levelManager = manager->levelManager.get();
}

// Looks the manager up on first need and keeps it in the field, so that MoveRouteOn and
// WhileLevelFailed, which read the field directly, find it set. Null when there is no GameManager
// or it holds no level manager.
LevelManager* LevelState::Levels() {
  // Asked before Start has run (the first level load comes from the controller's own Start).
  if (!levelManager)
    if (GameManager* manager = GameManager::Instance()) levelManager = manager->levelManager.get();
  return levelManager.get();
}

// Acts on the checkpoint at the level's current index, so it must run before the route moves past
// that checkpoint. Without a current checkpoint it does nothing.
void LevelState::SetLevelState() {
  LevelManager* levels = Levels();
  if (!levels) return;
  const CheckPoint* current = levels->CurrentCheckPoint();
  if (!current) return;
  GameManager* manager = GameManager::Instance();
  switch (current->checkPointState) {
    case State::PICK_ITEM:
      // Raised before the coroutine starts, so SequenceUnderway already answers true during the
      // sequence's opening wait.
      sequenceUnderway_ = true;
      StartCoroutine(PickItem());
      break;
    case State::DROP_ITEM_IN_BOX:
      // The next checkpoint is addressed as the current index plus one, so this has to come before
      // AddLevelProgress counts the current one as reached.
      SetCheckPointToPosition();
      SetFoodBoxInPlayerHand(true);
      SoundEffects::Play(Sfx::Drop);
      levels->AddLevelProgress();
      break;
    case State::DRIVE_VEHICLE:
      sequenceUnderway_ = true;
      StartCoroutine(SetVehicleToDrive());
      break;
    case State::DELIVER_ITEM:
      levels->AddLevelProgress();
      if (manager && manager->vehicleController) manager->vehicleController->SetVehicle(false);
      // SetPlayer drops the hold pose and with it the permission to walk.
      // SetPropInPlayerHand(true) must follow to raise the pose and let the player walk to the
      // customer.
      SetPlayer(true, false);
      SetPropInPlayerHand(true);
      SoundEffects::Play(Sfx::PickUp);
      break;
    case State::ITEM_DELIVERED:
      sequenceUnderway_ = true;
      StartCoroutine(HandOverItem());
      // HandOverItem waits before it moves the route on, so the index still names this checkpoint
      // here and the one after it is the one placed at the vehicle.
      SetCheckPointToPosition();
      break;
  }
}

// Places the checkpoint after the current one at the EntryPoint child of the current vehicle, with
// that child's scale, so the player is led to wherever the vehicle now stands. If the vehicle, its
// entry point or the checkpoint object is absent, the checkpoint stays where it was.
void LevelState::SetCheckPointToPosition() {
  LevelManager* levels = Levels();
  GameManager* manager = GameManager::Instance();
  LevelManager::Level* level = levels ? levels->CurrentRecord() : nullptr;
  if (!level || !manager || !manager->vehicleController) return;
  // The last checkpoint has no successor: of five, index 3 passes and moves entry 4, index 4
  // returns. The size is made signed before the subtraction, so an empty list gives -1 and not a
  // huge number.
  if (level->currentCheckPoint >= static_cast<int32_t>(level->checkPoints.size()) - 1) return;
  engine::GameObject* vehicle = manager->vehicleController->currentVehicle.get();
  engine::Transform* entry = vehicle ? vehicle->transform().Find("EntryPoint") : nullptr;
  engine::GameObject* next =
      level->checkPoints[static_cast<size_t>(level->currentCheckPoint) + 1].checkPoint.get();
  if (!entry || !next) return;
  next->transform().SetPosition(entry->position());
  next->transform().SetLocalScale(entry->localScale());
}

// Turns both arrows off and then on again for one mover alone: the vehicle when the step is
// DELIVER_ITEM, the walking player for the other states. The map marker follows the same choice.
// When no checkpoint is left it returns early and leaves the guidance as it was.
void LevelState::SetCheckPoints() {
  LevelManager* levels = Levels();
  GameManager* manager = GameManager::Instance();
  LevelManager::Level* level = levels ? levels->CurrentRecord() : nullptr;
  const CheckPoint* current = levels ? levels->CurrentCheckPoint() : nullptr;
  if (!manager || !current) return;
  engine::GameObject* vehicle =
      manager->vehicleController ? manager->vehicleController->currentVehicle.get() : nullptr;
  PointerFollow* arrow = vehicle ? vehicle->GetComponent<PointerFollow>() : nullptr;
  character::PlayerController* player = manager->playerController.get();
  if (arrow) arrow->SetPointer(false);
  if (player) player->SetPointer(false);
  engine::GameObject* targetObject = current->checkPoint.get();
  engine::Transform* target = targetObject ? &targetObject->transform() : nullptr;
  if (current->checkPointState == State::DELIVER_ITEM) {
    if (arrow) {
      arrow->checkPoint = target;
      arrow->SetPointer(true);
    }
    SetNavigator(vehicle);
  } else {
    if (player) {
      player->checkPoint = target;
      player->SetPointer(true);
    }
    SetNavigator(manager->gameModels ? manager->gameModels->player.get() : nullptr);
  }
  if (target && manager->uiManager && manager->uiManager->navigator)
    manager->uiManager->navigator->SetTargetPoint(target->position());
  // Shows the current checkpoint and hides the rest: at index 2 of 5, entry 2 is active with its
  // effect playing, the other four are inactive. Each record needs its own object, since a later
  // entry sharing the current one's object would hide it again.
  for (size_t i = 0; i < level->checkPoints.size(); ++i) {
    engine::GameObject* object = level->checkPoints[i].checkPoint.get();
    if (!object) continue;
    bool isCurrent = static_cast<int32_t>(i) == level->currentCheckPoint;
    object->SetActive(isCurrent);
    if (auto* effect = object->GetComponent<engine::ParticleSystem>()) {
      if (isCurrent)
        effect->Play();
      else
        effect->Stop();
    }
  }
}

// Moves the map's marker to the given object, which may be the vehicle as well as the walker. Both
// possible holders are cleared first, so a marker from the previous step does not linger.
void LevelState::SetNavigator(engine::GameObject* player) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  engine::GameObject* vehicle =
      manager->vehicleController ? manager->vehicleController->currentVehicle.get() : nullptr;
  engine::GameObject* walker = manager->gameModels ? manager->gameModels->player.get() : nullptr;
  // The removal takes effect at the end of the frame; the map is told which marker is new.
  for (engine::GameObject* holder : {vehicle, walker})
    if (holder)
      if (auto* old = holder->GetComponent<navigator::PlayerMarker>()) engine::Destroy(old);
  // Without an object to follow, the old markers are still removed and no new one is made.
  if (!player) return;
  auto* marker = player->AddComponent<navigator::PlayerMarker>();
  if (manager->uiManager && manager->uiManager->map) manager->uiManager->map->SetMarker(marker);
}

// Switches to the walking camera and shows or hides the walker. It also sets the hold weight to 0,
// which forbids walking through SetHoldAnimaton, so a caller who wants the player to move must
// allow it afterwards.
void LevelState::SetPlayer(bool status, bool isNewLevel) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  if (manager->settingManager) manager->settingManager->SetCamera(SettingManager::Controls::PLAYER);
  if (manager->gameModels && manager->gameModels->player)
    manager->gameModels->player->SetActive(status);
  SetHoldAnimaton(0, true);
  if (isNewLevel) {
    if (manager->settingManager) manager->settingManager->SetClockCamera(false);
    // Besides emptying the hands, this clears allowPlayerControls, which then stays off until
    // other code sets it.
    SetPropInPlayerHand(false);
  }
}

void LevelState::MoveRouteOn() {
  // Cleared before the route advances, so code reached through AddLevelProgress sees the sequence
  // as over, and a flag raised there for a new one would not be wiped.
  sequenceUnderway_ = false;
  if (levelManager) levelManager->AddLevelProgress();
}

void LevelState::EndSequences() {
  StopAllCoroutines();
  sequenceUnderway_ = false;
  if (engine::Transform* needle = clockNeedle.get()) {
    // The hand's turn is a tween, not a coroutine, so StopAllCoroutines does not reach it. Left
    // running, its completion would call OnClockSwept and start ActiveLevelProbes in the next
    // attempt.
    tween::Tween::Cancel(&needle->gameObject());
    needle->SetLocalRotation(engine::Quaternion::identity());
  }
}

// Checks the flag once a frame. LevelTimer::SetLevelTime clears it, which lets the waiting
// sequence go on from the same step.
engine::Routine LevelState::WhileLevelFailed() {
  while (levelManager && levelManager->levelFailed) co_await engine::NextFrame();
}

// First half of the pick-up: takes the controls away, waits, then shows the clock and starts its
// hand. The controls come back in ActiveLevelProbes, through SetPropInPlayerHand(true).
engine::Routine LevelState::PickItem() {
  GameManager* manager = GameManager::Instance();
  if (!manager) co_return;
  if (manager->settingManager) manager->settingManager->allowPlayerControls = false;
  co_await engine::WaitForSeconds(0.75);
  co_await WhileLevelFailed();
  // Asked again because the scene may have changed during the waits, so the pointer taken before
  // them is not relied on.
  manager = GameManager::Instance();
  if (!manager || !manager->gameModels) co_return;
  if (manager->settingManager) manager->settingManager->SetClockCamera(true);
  clock = manager->gameModels->clock.get();
  if (!clock) co_return;
  clock->SetActive(true);
  if (engine::GameObject* player = manager->gameModels->player.get()) {
    engine::Transform& body = player->transform();
    body.LookAt(clock->transform().position());
    // LookAt also tilts the body towards the clock's height. Only the turn about the vertical axis
    // is kept, so angles of (-20, 90, 0) become (0, 90, 0) and the player stands upright.
    body.SetEulerAngles({0, body.eulerAngles().y, 0});
  }
  // The hand is taken by position as the clock's third child, so reordering the clock's children
  // changes what turns, and the sweep needs at least three of them.
  clockNeedle = clock->transform().childCount() > 2 ? clock->transform().GetChild(2) : nullptr;
  if (engine::Transform* needle = clockNeedle.get()) {
    // A turn of 360 degrees ends in the attitude it began with, so FullTurn is needed to make the
    // hand go round instead of standing still. The callback holds a Ref and not a bare pointer, so
    // it does nothing if this component is gone by then.
    tween::Tween::RotateLocal(needle, {-360, 0, 0}, 10, tween::RotateMode::FullTurn)
        .OnComplete([self = engine::Ref<LevelState>(this)] {
          if (self) self->OnClockSwept();
        });
    StartCoroutine(TickClock());
  }
}

engine::Routine LevelState::TickClock() {
  // Twice a second while the hand sweeps; the sweep's end or the sequences' end stops it. In the
  // level's last seconds the clock holds its tongue: the timer's beep is then the only cue, and
  // a tick under it would sound like a second alarm.
  engine::Ref<engine::GameObject> face = clock;
  // OnClockSwept hides the clock, and the next half-second check then ends the loop.
  while (face && face->activeInHierarchy()) {
    const GameManager* manager = GameManager::Instance();
    const LevelTimer* timer = manager ? manager->levelTimer.get() : nullptr;
    // Shares its limit with TimerPlate, so ticking stops where the plate turns red: with 10.4
    // seconds left it still ticks, with 10 it is silent. A stopped timer does not count as urgent.
    const bool urgent =
        timer && timer->isRunning() && timer->TimeLeft() <= TimerPlate::kUrgentSeconds;
    if (!urgent) SoundEffects::Play(Sfx::ClockTick);
    co_await engine::WaitForSeconds(0.5);
  }
}

void LevelState::OnClockSwept() {
  if (engine::Transform* needle = clockNeedle.get())
    tween::Tween::RotateLocal(needle, {0, 0, 0}, 0.5f, tween::RotateMode::FullTurn);
  // Hiding the face is also what makes TickClock stop.
  if (clock) clock->SetActive(false);
  StartCoroutine(ActiveLevelProbes());
}

// Second half of the pick-up: leaves the clock camera, shows the dish for a second, then swaps it
// for the one in the player's hand and moves the route on.
engine::Routine LevelState::ActiveLevelProbes() {
  co_await WhileLevelFailed();
  GameManager* manager = GameManager::Instance();
  LevelManager::Level* level = levelManager ? levelManager->CurrentRecord() : nullptr;
  if (!manager || !level) co_return;
  if (manager->settingManager) manager->settingManager->SetClockCamera(false);
  engine::Ref<engine::GameObject> dish;
  // The sign is tested before the cast, which would turn a negative index into a huge one. An
  // index out of range leaves dish null, and the sequence goes on without showing one.
  if (level->currentProbe >= 0 &&
      static_cast<size_t>(level->currentProbe) < level->probeItems.size())
    dish = level->probeItems[static_cast<size_t>(level->currentProbe)];
  if (dish) dish->SetActive(true);
  co_await engine::WaitForSeconds(1);
  // A failure in this second keeps the dish on the counter and the cook still until a revive.
  co_await WhileLevelFailed();
  SetPropInPlayerHand(true);
  SoundEffects::Play(Sfx::PickUp);
  if (dish) dish->SetActive(false);
  MoveRouteOn();
}

engine::Routine LevelState::SetVehicleToDrive() {
  co_await engine::WaitForSeconds(0.75);
  co_await WhileLevelFailed();
  // No wait stands between this and the mounting below, so the route and the vehicle change in one
  // go.
  MoveRouteOn();
  GameManager* manager = GameManager::Instance();
  if (!manager) co_return;
  VehicleController* vehicles = manager->vehicleController.get();
  if (vehicles) vehicles->SetVehicle(true);
  SoundEffects::Play(Sfx::Mount);
  if (vehicles && manager->settingManager)
    manager->settingManager->SetCamera(vehicles->GetVehicleControls());
  if (manager->gameModels && manager->playerController)
    if (engine::GameObject* customer = manager->gameModels->Customer())
      if (auto* c = customer->GetComponent<CustomerController>())
        c->LookAtPlayer(manager->playerController->GetCurrentPlayer());
  SetFoodBoxInPlayerHand(false);
}

// Passes the dish from player to customer, holds the scene for a second, then counts the customer
// as served and moves the route on.
engine::Routine LevelState::HandOverItem() {
  co_await engine::WaitForSeconds(0.75);
  co_await WhileLevelFailed();
  GameManager* manager = GameManager::Instance();
  if (!manager) co_return;
  if (manager->gameModels)
    if (engine::GameObject* customer = manager->gameModels->Customer())
      if (auto* c = customer->GetComponent<CustomerController>()) c->LookAtPlayer(nullptr);
  SetPropInPlayerHand(false);
  SetPropInCustomerHand();
  SoundEffects::Play(Sfx::HandOver);
  co_await engine::WaitForSeconds(1);
  // A failure here keeps the cook still and the route where it is until a revive.
  co_await WhileLevelFailed();
  manager = GameManager::Instance();
  LevelManager::Level* level = levelManager ? levelManager->CurrentRecord() : nullptr;
  if (!manager || !level) co_return;
  // Raised before MoveRouteOn, so whatever AddLevelProgress runs sees the new count. Controls
  // return only while customers remain: with three, the counts 1 and 2 give them back, 3 does not.
  level->customerToDeliver += 1;
  if (manager->gameModels && level->customerToDeliver < manager->gameModels->CustomerCount() &&
      manager->settingManager)
    manager->settingManager->allowPlayerControls = true;
  MoveRouteOn();
}

// One switch for the hold pose, walking, the visible prop and the player's controls, so passing
// false also makes the player stand still.
void LevelState::SetPropInPlayerHand(bool status) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  SetHoldAnimaton(status ? 1.0f : 0.0f, true);
  if (manager->playerController) manager->playerController->allowWalk = status;
  if (manager->gameModels) manager->gameModels->ActivePlayerProbe(status);
  if (manager->settingManager) manager->settingManager->allowPlayerControls = status;
}

// Swaps two boxes and the loose dish: with true the player's box shows while the standing box and
// the dish are hidden, with false the reverse. Unlike SetPropInPlayerHand it leaves
// allowPlayerControls alone, though walking still follows the pose.
void LevelState::SetFoodBoxInPlayerHand(bool status) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  SetHoldAnimaton(status ? 1.0f : 0.0f, true);
  if (GameModels* models = manager->gameModels.get()) {
    if (models->foodBox) models->foodBox->SetActive(!status);
    if (models->playerFoodBox) models->playerFoodBox->SetActive(status);
    models->ActivePlayerProbe(!status);
  }
}

void LevelState::SetPropInCustomerHand() {
  SetHoldAnimaton(1, false);
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->gameModels) return;
  engine::GameObject* customer = manager->gameModels->Customer();
  if (customer && customer->transform().childCount() > 0) {
    engine::GameObject& held = customer->transform().GetChild(0)->gameObject();
    // The held object, the customer's first child, gets its picture before it is shown, so it does
    // not appear with an old one.
    manager->gameModels->PaintDishPicture(held);
    held.SetActive(true);
  }
}

void LevelState::SetHoldAnimaton(float weight, bool isPlayer) {
  GameManager* manager = GameManager::Instance();
  if (!manager) return;
  character::PlayerController* player = manager->playerController.get();
  // Walking is tied to a weight of exactly 1, so a partial weight such as 0.5 would forbid it.
  // This is set before the animator is looked up and so holds even without one.
  if (isPlayer && player) player->allowWalk = (weight == 1.0f);
  engine::GameObject* owner = nullptr;
  if (isPlayer)
    owner = player ? &player->gameObject() : nullptr;
  else if (manager->gameModels)
    owner = manager->gameModels->Customer();
  engine::Animator* animator = owner ? owner->GetComponent<engine::Animator>() : nullptr;
  if (!animator) return;
  int left = animator->GetLayerIndex("LeftHold");
  int right = animator->GetLayerIndex("RightHold");
  // A negative index means that the animator has no such layer, and that hand is skipped.
  if (left >= 0) animator->SetLayerWeight(left, weight);
  if (right >= 0) animator->SetLayerWeight(right, weight);
}

}  // namespace game
