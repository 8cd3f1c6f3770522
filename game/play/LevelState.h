#pragma once
// The checkpoint flow of a delivery: what reaching each checkpoint does, the guidance to the next
// one, and the timed pick-up, mounting and hand-over sequences with the props they put into the
// player's and the customer's hands.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace game {

class LevelManager;

class LevelState : public engine::Behaviour {
  KC_TYPE(LevelState)

 public:
  engine::Ref<LevelManager> levelManager;

  void SetLevelState();
  void SetCheckPoints();
  void SetPlayer(bool status, bool isNewLevel);
  // Ends every sequence of the attempt under way and the clock hand's turn, and puts the hand
  // back, so that nothing left over acts on the next attempt's route.
  void EndSequences();
  // True from reaching a checkpoint whose action is a timed sequence until that sequence moves
  // the route on; the sequence, not a revive, decides when the cook may move again.
  bool SequenceUnderway() const { return sequenceUnderway_; }

  void Start() override;

  static void Describe(engine::TypeBuilder<LevelState>& t);

 private:
  engine::Routine PickItem();
  engine::Routine TickClock();
  engine::Routine ActiveLevelProbes();
  engine::Routine SetVehicleToDrive();
  engine::Routine HandOverItem();
  // Holds a sequence at the step that moves the route on while the attempt has failed; a revive
  // lets it go on, a new attempt ends it.
  engine::Routine WhileLevelFailed();
  void OnClockSwept();
  void MoveRouteOn();

  void SetCheckPointToPosition();
  void SetNavigator(engine::GameObject* player);
  void SetPropInPlayerHand(bool status);
  void SetFoodBoxInPlayerHand(bool status);
  void SetPropInCustomerHand();
  void SetHoldAnimaton(float weight, bool isPlayer);

  LevelManager* Levels();

  engine::Ref<engine::GameObject> clock;
  engine::Ref<engine::Transform> clockNeedle;
  bool sequenceUnderway_ = false;
};

}  // namespace game
