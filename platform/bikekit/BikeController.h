#pragma once
// Drives a motorbike: the arcade handling of the vans with a bike's tuning, a lean into the turn
// that grows with speed, and the engine sound, a synthesized loop whose pitch rises with speed.
//
// The lean tilts the bike's model (leanRoot, by default the bike's first child) about its
// forward axis, so the physics body, which only knows the heading, never sees it. The engine
// sound is switched apart from driving: whoever mounts the rider turns it on. A knock against a
// wall is heard (see carkit::Knock).

#include <memory>

#include "platform/carkit/ArcadeHandling.h"
#include "platform/carkit/DriveInput.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace bikekit {

class BikeController : public engine::Behaviour {
  KC_TYPE(BikeController)

 public:
  BikeController();

  carkit::DriveInput input;
  carkit::HandlingTuning tuning;

  // Degrees at full steering and speed; positive leans right.
  float maxLean = 28;
  // Forward speed (m/s) from which the full lean is reached.
  float leanFullSpeed = 9;
  // How quickly the lean follows, per second.
  float leanSpeed = 6;
  engine::Ref<engine::Transform> leanRoot;

  // Pitch of the engine loop at rest and at top speed, and its volume.
  float idlePitch = 0.7f;
  float topPitch = 1.9f;
  float engineVolume = 0.6f;
  // The source that plays the engine loop; one is added to the bike when none is set.
  engine::Ref<engine::AudioSource> engineSource;
  // The source of the knock when the bike hits something; likewise added when unset.
  engine::Ref<engine::AudioSource> knockSource;

  // As CarController::HoldInput.
  void HoldInput(float throttle, float steer);
  void ReleaseInput();

  // The engine sound on or off. Switched on while the bike is hidden, it starts when the bike
  // is shown.
  void SetEngineSound(bool on);
  bool engineSoundOn() const { return engineOn_; }
  // The pitch the engine plays at for the current speed.
  float EnginePitch() const;

  const carkit::HandlingState& state() const { return state_; }
  float speed() const { return state_.speed; }
  // Degrees, positive to the right.
  float lean() const { return lean_; }
  // The pedal of the last step: above 0 on the throttle, below 0 while braking or backing up.
  float acceleration() const { return state_.pedal; }

  // The engine's loop: a few seconds' worth of a low saw and square, whole cycles so that it
  // repeats without a click.
  static std::shared_ptr<const engine::AudioClip> EngineLoop();

  static void Describe(engine::TypeBuilder<BikeController>& t);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ApplyLean();

  carkit::DriveCommand heldCommand_;
  bool held_ = false;
  carkit::HandlingState state_;
  float lean_ = 0;
  engine::Quaternion leanRest_{};
  engine::Ref<engine::Transform> leanRestOf_;  // whose rest rotation leanRest_ is
  bool engineOn_ = false;
  bool warnedNoBody_ = false;
  int heardKnocks_ = 0;
};

}  // namespace bikekit
