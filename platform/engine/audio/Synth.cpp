/*
 * Turns pitches, lengths and waveforms into buffers of float samples, one value per frame. Tone
 * hands over to Sweep; Sweep and Noise size their buffers through Frames and fill them by calling
 * Oscillator once per sample. ApplyEnvelope then shapes a finished buffer in place, while MixInto
 * and Concat combine buffers. Nothing is kept between calls, since phase and noise state are
 * locals of the caller, so the same arguments give the same samples.
 */
#include "platform/engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Log.h"
#include "platform/engine/core/Math.h"

namespace engine {

// With the default envelope and a note still held, t = 0.05 is 0.04 s into the 0.08 s decay, so
// the level is 1 - 0.3 * 0.5 = 0.85.
float Synth::Envelope::At(float t, float held) const {
  if (t < 0) return 0;
  auto level = [this](float x) {
    if (x < attack) return attack > 0 ? x / attack : 1.0f;
    x -= attack;
    if (x < decay) return 1.0f + (sustain - 1.0f) * (decay > 0 ? x / decay : 1.0f);
    return sustain;
  };
  if (t <= held) return level(t);
  // Released: fall from wherever the note had got to.
  float from = level(held);
  // A note let go early fades from a lower level: held for 0.005 s of a 0.01 s attack it starts at
  // 0.5, and halfway through the release it is at 0.25.
  float r = t - held;
  return r >= release || release <= 0 ? 0.0f : from * (1.0f - r / release);
}

float Synth::Oscillator(Waveform wave, float phase, uint32_t& state) {
  // Wraps any phase into one cycle, negative ones too: -0.25 becomes 0.75.
  phase -= std::floor(phase);
  switch (wave) {
    case Waveform::Sine:
      return std::sin(phase * 2 * kPi);
    case Waveform::Square:
      return phase < 0.5f ? 1.0f : -1.0f;
    case Waveform::Triangle:
      return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Waveform::Saw:
      return 2 * phase - 1;
    case Waveform::Noise:
      // A xorshift step: a state of 0 would stay 0 for good, so callers must start from another
      // value. The top 24 bits, which a float holds exactly, are then scaled to -1 up to just
      // below 1.
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  return 0;
}

float Synth::NoteFrequency(int midiNote) {
  return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

size_t Synth::Frames(float seconds, int sampleRate, const char* what) {
  // Written as a negated test so that a NaN length is refused as well.
  if (!(seconds >= 0) || sampleRate <= 0) {
    Log::Error("Synth::{}: {} s at {} Hz is not a length to make; nothing made", what, seconds,
               sampleRate);
    return 0;
  }
  return static_cast<size_t>(std::llround(static_cast<double>(seconds) * sampleRate));
}

std::vector<float> Synth::Tone(float frequency, float seconds, Waveform wave, float amplitude,
                               int sampleRate) {
  // Checked here first so that a bad length is logged under Tone and not under Sweep.
  if (Frames(seconds, sampleRate, "Tone") == 0) return {};
  return Sweep(frequency, frequency, seconds, wave, amplitude, sampleRate);
}

std::vector<float> Synth::Sweep(float fromHz, float toHz, float seconds, Waveform wave,
                                float amplitude, int sampleRate) {
  std::vector<float> out(Frames(seconds, sampleRate, "Sweep"));
  uint32_t state = 0x9e3779b9u;
  double phase = 0;
  const double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * Oscillator(wave, static_cast<float>(phase), state);
    // Accumulated phase keeps a glide free of clicks.
    double hz = fromHz + (toHz - fromHz) * (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0);
    phase += hz / sampleRate;
    // Dropping whole cycles keeps the phase small, so a long sound loses no precision.
    phase -= std::floor(phase);
  }
  return out;
}

std::vector<float> Synth::Noise(float seconds, float amplitude, uint32_t seed, int sampleRate) {
  std::vector<float> out(Frames(seconds, sampleRate, "Noise"));
  uint32_t state = seed ? seed : 1;
  for (float& s : out) s = amplitude * Oscillator(Waveform::Noise, 0, state);
  return out;
}

void Synth::ApplyEnvelope(std::vector<float>& buffer, const Envelope& envelope, int sampleRate) {
  if (sampleRate <= 0) return;
  const float total = static_cast<float>(buffer.size()) / static_cast<float>(sampleRate);
  // A 1 s buffer with a 0.1 s release is held for 0.9 s; one shorter than its release counts as
  // held for 0 s.
  const float held = std::max(0.0f, total - envelope.release);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] *= envelope.At(static_cast<float>(i) / static_cast<float>(sampleRate), held);
}

void Synth::MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t offset,
                    float gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size());
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

std::vector<float> Synth::Concat(const std::vector<std::vector<float>>& parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace engine
