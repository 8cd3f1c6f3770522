/*
 * Makes the knock sound in code and plays it from a vehicle's own source. Clip mixes the sound
 * once and shares it, MakeSource attaches a source holding it, and Play sets volume and pitch from
 * the speed lost before starting it.
 */
#include "platform/carkit/Knock.h"

#include <algorithm>
#include <vector>

#include "platform/engine/audio/Synth.h"

namespace carkit {

std::shared_ptr<const engine::AudioClip> Knock::Clip() {
  static const std::shared_ptr<const engine::AudioClip> clip = [] {
    using engine::Synth;
    std::vector<float> thump = Synth::Sweep(140, 45, 0.28f, Synth::Waveform::Sine, 0.9f);
    Synth::ApplyEnvelope(thump, {0.002f, 0.12f, 0.25f, 0.12f});
    std::vector<float> crunch = Synth::Noise(0.12f, 0.35f, 7);
    Synth::ApplyEnvelope(crunch, {0.001f, 0.05f, 0.2f, 0.05f});
    // The noise lasts 0.12 s against the sweep's 0.28 s, so the thump is the buffer that carries
    // the mix.
    Synth::MixInto(thump, crunch);
    return engine::AudioClip::Create("Knock", std::move(thump));
  }();
  return clip;
}

engine::AudioSource* Knock::MakeSource(engine::GameObject& vehicle) {
  auto* source = vehicle.AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->loop = false;
  source->SetClip(Clip());
  return source;
}

void Knock::Play(engine::AudioSource* source, float speedLost) {
  if (!source || !source->isActiveAndEnabled()) return;
  // A loss of 6 m/s gives volume 0.35 + 0.5 = 0.85 and pitch 1.15 - 0.15 = 1.0. Volume tops out at
  // 7.8 m/s, while the pitch goes on falling until 14 m/s.
  source->volume = std::clamp(0.35f + speedLost / 12, 0.35f, 1.0f);
  // A harder knock sounds a little deeper.
  source->pitch = std::clamp(1.15f - speedLost / 40, 0.8f, 1.15f);
  // A knock that lands while the last one still sounds starts again from the beginning.
  source->Stop();
  source->Play();
}

}  // namespace carkit
