#pragma once
// The walking cook: joystick walking relative to the main camera, the walk or run pace, the
// arrow over the head that points at the next checkpoint, and the queries the delivery flow
// makes. It drives the ThirdPersonCharacter on the same object (added when missing).
//
// What belongs to the game (whether walking controls are accepted at the moment, and who the
// current player is while driving) comes in through two hooks, so that this kit knows nothing
// of the game's components.

#include <functional>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"
#include "platform/joystick/Joystick.h"

namespace character {

class ThirdPersonCharacter;

class PlayerController : public engine::Behaviour {
  KC_TYPE(PlayerController)

 public:
  static constexpr float kWalkPace = 0.5f;  // while carrying something
  static constexpr float kRunPace = 0.85f;

  // The arrow object above the character.
  engine::Ref<engine::Transform> pointer;
  // The next checkpoint while walking; the arrow turns towards it.
  engine::Ref<engine::Transform> checkPoint;
  // True while the character holds something: it walks instead of running.
  bool allowWalk = false;
  // Set at start to the character's own transform.
  engine::Ref<engine::Transform> playerInitialPosition;
  // Steers walking. Without one the keys and the game controller's stick do.
  engine::Ref<joystick::Joystick> joystick;

  // Whether walking input is accepted this frame; unset accepts it always.
  std::function<bool()> controlsAllowed;
  // The transform that counts as the player (a vehicle while driving); unset gives our own.
  std::function<engine::Transform*()> currentPlayer;

  // Shows (true) or hides the arrow.
  void SetPointer(bool status);
  engine::Transform* GetCurrentPlayer();
  // Holds the character in place (freezes the body's three position axes) or releases every
  // constraint. Without a Rigidbody there is nothing to freeze: a warning says so.
  void FreezePosition(bool status);

  // The world-space move of the last frame's input, and whether the input was accepted.
  engine::Vector3 moveVector() const { return move_; }
  ThirdPersonCharacter* characterKit() const;

  static void Describe(engine::TypeBuilder<PlayerController>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void TurnPointer();
  engine::Vector3 ReadMove() const;

  engine::Vector3 move_{};
  bool jump_ = false;
};

}  // namespace character
