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
  // The degrees the main camera has turned by itself so far (a recentring rig's sum); unset, it
  // never does. While a push is held, walking is read along the camera as it stood when the
  // push began, turned by the player's own looking but not by such a swing: read along the
  // swinging camera, a held sideways push would walk in circles round a camera that swings round
  // behind the walker. A push that starts afresh reads along the camera as it is, and so does a
  // held one whose thumb swings more than kFreshPushDegrees away from where the frame was taken:
  // the player aims anew by what the screen shows.
  std::function<double()> cameraTurnedItself;
  static constexpr float kFreshPushDegrees = 60;

  // Shows (true) or hides the arrow.
  void SetPointer(bool status);
  engine::Transform* GetCurrentPlayer();
  // Holds the character in place (freezes the body's three position axes) or releases every
  // constraint. Without a Rigidbody there is nothing to freeze: a warning says so.
  void FreezePosition(bool status);

  // The world-space move of the last frame's input, and whether the input was accepted.
  engine::Vector3 moveVector() const { return move_; }
  // The ground directions a push up and a push right walk along now.
  engine::Vector3 walkForward() const;
  engine::Vector3 walkRight() const;
  // Whether a push of (h, v) at the next read walks along the camera as it is rather than along
  // walkForward() and walkRight(): a fresh push, or a held one swung far.
  bool ReadsAlongTheCamera(float h, float v) const;
  ThirdPersonCharacter* characterKit() const;

  static void Describe(engine::TypeBuilder<PlayerController>& t);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void TurnPointer();
  engine::Vector3 ReadMove();
  // How far the walking frame stands turned from the camera's: what the camera has turned by
  // itself during the held push.
  float FrameLag() const;
  double CameraTurned() const { return cameraTurnedItself ? cameraTurnedItself() : 0; }

  engine::Vector3 move_{};
  bool jump_ = false;
  bool pushing_ = false;
  float lag_ = 0;
  // The stick's angle (degrees from up, right positive) when the frame was taken.
  float pushAngle_ = 0;
  double cameraTurned_ = 0;
};

}  // namespace character
