#pragma once
// Drives a van: reads the driver's command each fixed step (the on-screen pedals and arrows,
// keys, the game controller, or a scripted hold) and works the arcade handling on the van's
// Rigidbody. Enabled means driven: a disabled controller leaves the body alone, and disabling it
// puts the handbrake on (the van stops where it is). While driven the engine is heard, a low
// loop whose pitch rises with speed, and so is every knock against a wall (see Knock).

#include "platform/carkit/ArcadeHandling.h"
#include "platform/carkit/DriveInput.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace carkit {

class CarController : public engine::Behaviour {
  KC_TYPE(CarController)

 public:
  DriveInput input;
  HandlingTuning tuning;

  // Pitch of the engine loop at rest and at top speed, and its volume.
  float idlePitch = 0.6f;
  float topPitch = 1.6f;
  float engineVolume = 0.5f;
  // The sources of the engine loop and of the knock; added to the van when unset.
  engine::Ref<engine::AudioSource> engineSource;
  engine::Ref<engine::AudioSource> knockSource;
  // The pitch the engine plays at for the current speed.
  float EnginePitch() const;
  // The van's engine: deeper than the motorbike's, whole cycles so that it loops without a click.
  static std::shared_ptr<const engine::AudioClip> EngineLoop();

  // Holds the pedals and the wheel as the driver would, until released: throttle in -1..1
  // (below 0 brakes, then reverses), steer in -1..1. Values outside are clamped with a
  // warning; values that are not numbers are refused with an error.
  void HoldInput(float throttle, float steer);
  void ReleaseInput();
  bool hasHeldInput() const { return held_; }

  const HandlingState& state() const { return state_; }
  // Signed forward speed in metres per second (negative backing up), and in km/h.
  float speed() const { return state_.speed; }
  float speedKmh() const { return state_.speed * 3.6f; }
  // The command of the last step.
  const DriveCommand& command() const { return command_; }

  static void Describe(engine::TypeBuilder<CarController>& t);

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

 private:
  DriveCommand command_;
  DriveCommand heldCommand_;
  bool held_ = false;
  HandlingState state_;
  bool warnedNoBody_ = false;
  int heardKnocks_ = 0;
};

}  // namespace carkit
