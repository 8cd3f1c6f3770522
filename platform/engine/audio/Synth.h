#pragma once
// Sound made in code: oscillators, noise, envelopes and note pitches, as mono buffers at the
// clip rate. Clips are built from these (AudioClip::Create) and tunes from MusicSequence.

#include <cstdint>
#include <vector>

#include "platform/engine/audio/AudioClip.h"

namespace engine {

class Synth {
 public:
  enum class Waveform { Sine, Square, Triangle, Saw, Noise };

  // Attack, decay and release in seconds; sustain is a level in 0..1.
  struct Envelope {
    float attack = 0.01f;
    float decay = 0.08f;
    float sustain = 0.7f;
    float release = 0.1f;
    // The level t seconds after the note started, for a note held for held seconds.
    float At(float t, float held) const;
  };

  // One cycle's value at phase 0..1; Noise draws from state.
  static float Oscillator(Waveform wave, float phase, uint32_t& state);
  // Equal temperament, A4 (note 69) at 440 Hz.
  static float NoteFrequency(int midiNote);

  static std::vector<float> Tone(float frequency, float seconds, Waveform wave = Waveform::Sine,
                                 float amplitude = 0.5f, int sampleRate = AudioClip::kSampleRate);
  // A pitch that glides from one frequency to another (chirps, engine revs, a falling kick).
  static std::vector<float> Sweep(float fromHz, float toHz, float seconds,
                                  Waveform wave = Waveform::Sine, float amplitude = 0.5f,
                                  int sampleRate = AudioClip::kSampleRate);
  static std::vector<float> Noise(float seconds, float amplitude = 0.5f, uint32_t seed = 1,
                                  int sampleRate = AudioClip::kSampleRate);
  // Shapes a buffer as a note held until its release begins at the end.
  static void ApplyEnvelope(std::vector<float>& buffer, const Envelope& envelope,
                            int sampleRate = AudioClip::kSampleRate);
  // Adds src into dst from offset on, growing dst as needed.
  static void MixInto(std::vector<float>& dst, const std::vector<float>& src, size_t offset = 0,
                      float gain = 1);
  // Joins buffers end to end.
  static std::vector<float> Concat(const std::vector<std::vector<float>>& parts);

 private:
  static size_t Frames(float seconds, int sampleRate, const char* what);
};

}  // namespace engine
