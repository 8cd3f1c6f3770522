/*
 * Turns the driver's command into motion and sound. Each fixed step picks the scripted hold or the
 * live input, lets StepHandling work it on the Rigidbody and state_, then plays a knock if the
 * bump count has changed. Update bends the engine's pitch to the speed left in state_. Awake
 * provides the sound sources that OnEnable starts and OnDisable stops, and disabling also wipes
 * the driving state.
 */
#include "platform/carkit/CarController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/carkit/Knock.h"
#include "platform/engine/audio/Synth.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"

namespace carkit {

std::shared_ptr<const engine::AudioClip> CarController::EngineLoop() {
  // Built on the first call and shared by every van after that, so the tones are mixed once.
  static const std::shared_ptr<const engine::AudioClip> clip = [] {
    using engine::Synth;
    // 0.2 s holds 9, 18 and 27 whole cycles.
    std::vector<float> mix = Synth::Tone(45, 0.2f, Synth::Waveform::Saw, 0.3f);
    Synth::MixInto(mix, Synth::Tone(90, 0.2f, Synth::Waveform::Triangle, 0.16f));
    Synth::MixInto(mix, Synth::Tone(135, 0.2f, Synth::Waveform::Square, 0.05f));
    return engine::AudioClip::Create("VanEngine", std::move(mix));
  }();
  return clip;
}

void CarController::Awake() {
  // A source assigned beforehand is kept with its own clip and volume; engineVolume is applied
  // just to the one made here.
  if (!engineSource) {
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    source->volume = engineVolume;
    source->SetClip(EngineLoop());
    engineSource = source;
  }
  if (!knockSource) knockSource = Knock::MakeSource(gameObject());
}

void CarController::OnEnable() {
  if (engine::AudioSource* source = engineSource.get()) {
    // Set before Play so that the loop doesn't start at a pitch left over from the last drive.
    source->pitch = EnginePitch();
    if (source->isActiveAndEnabled() && !source->isPlaying()) source->Play();
  }
}

float CarController::EnginePitch() const {
  // Backing up raises the pitch just as driving forward does. At half of maxSpeed the share is
  // 0.5, which with the default pitches gives 0.6 + 0.5 * 1.0 = 1.1. The 0.1 floor keeps a
  // maxSpeed of zero from dividing by zero.
  const float share = engine::Clamp01(std::fabs(state_.speed) / std::max(0.1f, tuning.maxSpeed));
  return std::max(0.05f, engine::Lerp(idlePitch, topPitch, share));
}

void CarController::Update() {
  if (engine::AudioSource* source = engineSource.get()) source->pitch = EnginePitch();
}

void CarController::HoldInput(float throttle, float steer) {
  // Refused values leave heldCommand_ and held_ untouched, so an earlier hold stays in force.
  if (HeldCommand("CarController", gameObject().name, throttle, steer, &heldCommand_)) held_ = true;
}

void CarController::ReleaseInput() {
  held_ = false;
  heldCommand_ = {};
}

void CarController::FixedUpdate() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    // Reported once per controller; otherwise the error would repeat at every fixed step.
    if (!warnedNoBody_) {
      engine::Log::Error("CarController \"{}\": no Rigidbody on the van, so it cannot drive",
                         gameObject().name);
      warnedNoBody_ = true;
    }
    return;
  }
  // A hold replaces the live input altogether, so buttons and keys count for nothing until
  // ReleaseInput.
  command_ = held_ ? heldCommand_ : input.Read();
  StepHandling(tuning, state_, *body, command_, static_cast<float>(engine::Time::deltaTime()));
  // Compares counts rather than events: if one step adds two bumps, a single knock sounds, with
  // the strength of the last.
  if (state_.bumps != heardKnocks_) {
    heardKnocks_ = state_.bumps;
    Knock::Play(knockSource.get(), state_.lastBump);
  }
}

void CarController::OnDisable() {
  command_ = {};
  state_ = {};
  // Has to be cleared together with state_. If it stayed at 3 while bumps went back to 0, the
  // first step after enabling would play a knock that never happened. A scripted hold is not
  // cleared here and applies again on enabling.
  heardKnocks_ = 0;
  if (engine::AudioSource* source = engineSource.get()) source->Stop();
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
}

void CarController::Describe(engine::TypeBuilder<CarController>& t) {
  t.Op("HoldInput", &CarController::HoldInput)
      .Op("ReleaseInput", &CarController::ReleaseInput)
      .Getter("speed", [](const CarController& c) { return c.speed(); })
      .Getter("steer", [](const CarController& c) { return c.state().steer; })
      .Getter("pedal", [](const CarController& c) { return c.state().pedal; })
      .Getter("heldInput", [](const CarController& c) { return c.hasHeldInput(); })
      .Getter("maxSpeed", [](const CarController& c) { return c.tuning.maxSpeed; })
      .Getter("acceleration", [](const CarController& c) { return c.tuning.acceleration; })
      .Getter("knocks", [](const CarController& c) { return c.state().bumps; })
      .Getter("enginePitch", [](const CarController& c) { return c.EnginePitch(); })
      .Field("engineSource", &CarController::engineSource)
      .Field("knockSource", &CarController::knockSource);
}

}  // namespace carkit
