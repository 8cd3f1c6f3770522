/*
 * Rides the bike in fixed steps: a command, held or read from the input, goes through the shared
 * arcade handling, which updates state_ and the body's velocities. The knock sound and the lean
 * are then worked out from that new state, while the engine's pitch follows it once per frame.
 * Disabling the bike clears the motion and stands the model upright.
 */
#include "platform/bikekit/BikeController.h"

#include <cmath>
#include <vector>

#include "platform/carkit/Knock.h"
#include "platform/engine/audio/Synth.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"

namespace bikekit {

using engine::Quaternion;

// Only these values differ from the HandlingTuning defaults; the rest, such as bumpSpeed and
// bounce, stay as declared there.
BikeController::BikeController() {
  tuning.maxSpeed = 19;
  tuning.maxReverseSpeed = 3.5f;
  tuning.acceleration = 8.5f;
  tuning.brakeDeceleration = 15;
  tuning.reverseAcceleration = 3;
  tuning.maxSteerAngle = 30;
  tuning.highSpeedSteerShare = 0.35f;
  // Quicker on its feet than a van, but held to a rate a thumb on an arrow can aim.
  tuning.steerSpeed = 2.8f;
  tuning.steerReturnSpeed = 9;
  tuning.turnRateSlow = 100;
  tuning.turnRateFast = 45;
  tuning.wheelBase = 1.45f;
  tuning.lateralGrip = 14;
}

std::shared_ptr<const engine::AudioClip> BikeController::EngineLoop() {
  // Built on the first call and then shared by all bikes, so the tones are mixed only once.
  static const std::shared_ptr<const engine::AudioClip> clip = [] {
    using engine::Synth;
    // 0.2 s holds whole cycles of both tones (10 and 20), so the loop joins without a seam.
    std::vector<float> mix = Synth::Tone(50, 0.2f, Synth::Waveform::Saw, 0.32f);
    Synth::MixInto(mix, Synth::Tone(100, 0.2f, Synth::Waveform::Square, 0.1f));
    // 150 Hz makes 30 whole cycles in 0.2 s, so this tone joins at the seam as well. A changed
    // frequency or length must keep that.
    Synth::MixInto(mix, Synth::Tone(150, 0.2f, Synth::Waveform::Triangle, 0.08f));
    return engine::AudioClip::Create("BikeEngine", std::move(mix));
  }();
  return clip;
}

void BikeController::Awake() {
  // References that are already set are kept; only empty ones are filled in here.
  if (!leanRoot && transform().childCount() > 0) leanRoot = transform().GetChild(0);
  if (!engineSource) {
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->playOnAwake = engineOn_;
    source->loop = true;
    source->volume = engineVolume;
    source->SetClip(EngineLoop());
    engineSource = source;
  }
  if (!knockSource) knockSource = carkit::Knock::MakeSource(gameObject());
}

void BikeController::HoldInput(float throttle, float steer) {
  // held_ is set only when HeldCommand accepts the values, so a refused call does not start a
  // hold.
  if (carkit::HeldCommand("BikeController", gameObject().name, throttle, steer, &heldCommand_))
    held_ = true;
}

void BikeController::ReleaseInput() {
  held_ = false;
  heldCommand_ = {};
}

void BikeController::SetEngineSound(bool on) {
  engineOn_ = on;
  engine::AudioSource* source = engineSource.get();
  if (!source) return;  // Awake has not run yet; it makes the source with this setting
  source->playOnAwake = on;
  source->loop = true;
  if (on) {
    source->pitch = EnginePitch();
    // A hidden bike starts its engine when shown (playOnAwake); Play would only complain.
    if (source->isActiveAndEnabled() && !source->isPlaying()) source->Play();
  } else {
    source->Stop();
  }
}

float BikeController::EnginePitch() const {
  // Uses the size of the speed, so reversing raises the pitch too. At 9.5 of 19 m/s the share is
  // 0.5 and the pitch 1.3, halfway between 0.7 and 1.9.
  const float share = engine::Clamp01(std::fabs(state_.speed) / std::max(0.1f, tuning.maxSpeed));
  return std::max(0.05f, engine::Lerp(idlePitch, topPitch, share));
}

void BikeController::FixedUpdate() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    // Logged once per bike, since this would otherwise repeat in every fixed step.
    if (!warnedNoBody_) {
      engine::Log::Error("BikeController \"{}\": no Rigidbody on the bike, so it cannot ride",
                         gameObject().name);
      warnedNoBody_ = true;
    }
    return;
  }
  const float dt = static_cast<float>(engine::Time::deltaTime());
  const carkit::DriveCommand command = held_ ? heldCommand_ : input.Read();
  carkit::StepHandling(tuning, state_, *body, command, dt);
  // StepHandling raises the count by at most one per step, so a difference means a new knock to be
  // heard once.
  if (state_.bumps != heardKnocks_) {
    heardKnocks_ = state_.bumps;
    carkit::Knock::Play(knockSource.get(), state_.lastBump);
  }

  // The speed is signed here, so backing up gives a share of 0 and no lean. With the defaults,
  // half steering at 4.5 m/s aims for 28 * 0.5 * 0.5 = 7 degrees.
  const float speedShare = engine::Clamp01(state_.speed / std::max(0.1f, leanFullSpeed));
  const float target = engine::Clamp(maxLean * state_.steer * speedShare, -89, 89);
  // Closes a share of the gap that depends on the step's length and never overshoots: at leanSpeed
  // 6 and a 0.02 s step, about 11 percent.
  lean_ += (target - lean_) * (1 - std::exp(-std::max(0.0f, leanSpeed) * dt));
  ApplyLean();
}

void BikeController::Update() {
  if (!engineOn_) return;
  if (engine::AudioSource* source = engineSource.get()) source->pitch = EnginePitch();
}

void BikeController::OnDisable() {
  // Also clears moving, so the first step after enabling does not compare the body with an old
  // velocity and count a knock. heardKnocks_ must return to 0 together with the count, or the
  // difference would play a sound. A held command is kept.
  state_ = {};
  heardKnocks_ = 0;
  lean_ = 0;
  ApplyLean();
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
}

void BikeController::ApplyLean() {
  engine::Transform* root = leanRoot.get();
  if (!root) return;
  // The rest rotation is taken once per root, before its first lean. Each lean is then built from
  // that rest, because adding to the current rotation would pile up step after step.
  if (!(leanRestOf_ == engine::Ref<engine::Transform>(root))) {
    leanRest_ = root->localRotation();
    leanRestOf_ = root;
  }
  // Rolling right is a negative turn about the forward axis.
  root->SetLocalRotation(leanRest_ * Quaternion::AngleAxis(-lean_, engine::Vector3::forward()));
}

void BikeController::Describe(engine::TypeBuilder<BikeController>& t) {
  t.Op("HoldInput", &BikeController::HoldInput)
      .Op("ReleaseInput", &BikeController::ReleaseInput)
      .Op("SetEngineSound", &BikeController::SetEngineSound)
      .Getter("speed", [](const BikeController& b) { return b.speed(); })
      .Getter("lean", [](const BikeController& b) { return b.lean(); })
      .Getter("acceleration", [](const BikeController& b) { return b.acceleration(); })
      .Getter("engineSound", [](const BikeController& b) { return b.engineSoundOn(); })
      .Field("maxLean", &BikeController::maxLean)
      .Field("leanRoot", &BikeController::leanRoot)
      .Field("engineSource", &BikeController::engineSource)
      .Field("knockSource", &BikeController::knockSource)
      .Getter("knocks", [](const BikeController& b) { return b.state().bumps; });
}

}  // namespace bikekit
