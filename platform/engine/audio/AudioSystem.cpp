/*
 * Keeps the list of voices and mixes them into a device's buffer. Each frame AdvanceFrame runs in
 * the Input phase and PushSettings in the Render phase, copying the sources' settings into their
 * voices. Either AdvanceFrame or Mix moves the voices on, depending on whether outputRate_ is set,
 * and both go through Move, so looping and ending work alike. One mutex guards the voices,
 * volumes, pause and rate, because Mix may run on a device's thread.
 */
#include "platform/engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Log.h"

namespace engine {

namespace {
float Volume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  // Time passed is known at the start of a frame; settings are final at its end.
  inputHandler_ = engine_.AddPhaseHandler(Phase::Input, [this] { AdvanceFrame(); });
  renderHandler_ = engine_.AddPhaseHandler(Phase::Render, [this] { PushSettings(); });
}

AudioSystem::~AudioSystem() {
  // The handlers capture this, so they must not outlive the system.
  engine_.RemovePhaseHandler(inputHandler_);
  engine_.RemovePhaseHandler(renderHandler_);
}

float AudioSystem::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}
void AudioSystem::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = Volume(volume);
}
float AudioSystem::groupVolume(Group group) const {
  std::lock_guard lock(mutex_);
  return groups_[static_cast<int>(group)];
}
void AudioSystem::SetGroupVolume(Group group, float volume) {
  std::lock_guard lock(mutex_);
  groups_[static_cast<int>(group)] = Volume(volume);
}
bool AudioSystem::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}
void AudioSystem::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

void AudioSystem::AttachOutput(int sampleRate) {
  // Zero stands for no device in outputRate_, so it cannot be taken as a rate.
  if (sampleRate <= 0) {
    Log::Error("AudioSystem: output sample rate {} is not above 0; not attached", sampleRate);
    return;
  }
  std::lock_guard lock(mutex_);
  outputRate_ = sampleRate;
}
void AudioSystem::DetachOutput() {
  std::lock_guard lock(mutex_);
  outputRate_ = 0;
}
bool AudioSystem::outputAttached() const {
  std::lock_guard lock(mutex_);
  return outputRate_ != 0;
}

int AudioSystem::playingCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const Voice& v) { return v.playing && !v.paused; }));
}

uint32_t AudioSystem::AddVoice(AudioSource* source) {
  std::lock_guard lock(mutex_);
  Voice& v = voices_.emplace_back();
  // Sources hold this id and not a pointer, since the vector moves its voices when it grows or one
  // is erased. Ids start at 1, which leaves 0 for no voice.
  v.id = nextId_++;
  v.owner = source;
  return v.id;
}

void AudioSystem::RemoveVoice(uint32_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

// The caller holds the lock. In a looping clip of 1000 frames, 25 frames on from 990 gives 1015,
// which wraps to 15; fmod also copes with a step longer than the clip. An empty or missing clip
// ends the voice even when it loops.
void AudioSystem::Move(Voice& v, double frames) {
  const double n = v.clip ? static_cast<double>(v.clip->frames()) : 0;
  v.position += frames;
  if (v.position < n) return;
  if (v.loop && n > 0) {
    v.position = std::fmod(v.position, n);
  } else {
    v.playing = false;
    v.paused = false;
    v.position = 0;
  }
}

void AudioSystem::AdvanceFrame() {
  const double dt = engine_.unscaledDeltaTime();
  std::lock_guard lock(mutex_);
  // With a device attached Mix moves the voices, and doing it here too would play them at double
  // speed.
  if (outputRate_ != 0 || paused_) return;
  // Seconds become clip frames: 0.02 s at 44100 Hz and pitch 2 is 1764 frames.
  for (Voice& v : voices_)
    if (v.playing && !v.paused && v.clip) Move(v, dt * v.clip->frequency() * v.pitch);
}

void AudioSystem::PushSettings() {
  std::vector<std::shared_ptr<const AudioClip>> unmade;
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
      if (v.owner) v.owner->Settle(v);
      // A device plays only samples that are there; those still to be made are made off the
      // game's thread, and the voice starts once they are.
      if (outputRate_ != 0 && v.playing && v.clip && !v.clip->ready()) unmade.push_back(v.clip);
    }
  }
  // Called after the lock is released, because without a worker thread the samples are made right
  // here, and the mixer would wait all that time. A clip still unmade comes back every frame, but
  // its claim lets it through only once.
  if (!unmade.empty()) AudioClip::PrepareInBackground(std::move(unmade));
}

void AudioSystem::Mix(float* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  const size_t outChannels = static_cast<size_t>(channels);
  // Cleared before the pause check, so a paused system hands the device silence.
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * outChannels);
  std::lock_guard lock(mutex_);
  if (paused_) return;
  const double rate = outputRate_ ? outputRate_ : AudioClip::kSampleRate;
  for (Voice& v : voices_) {
    if (!v.playing || v.paused || !v.clip || v.clip->frames() == 0) continue;
    const AudioClip& clip = *v.clip;
    if (!clip.ready()) {
      // A device's thread must not wait for samples being made: the voice holds where it is
      // (its start) until they are there. Mixed by hand, on the game's thread, they are made.
      if (outputRate_ != 0) continue;
      clip.Prepare();
    }
    const float* samples = clip.data().data();
    const auto at = [samples, &clip](size_t frame, int channel = 0) {
      return samples[frame * static_cast<size_t>(clip.channels()) + static_cast<size_t>(channel)];
    };
    // Clip frames per output frame: a 44100 Hz clip on a 48000 Hz device at pitch 1 steps by
    // 0.91875.
    const double step = clip.frequency() / rate * v.pitch;
    const float gain = v.mute ? 0.0f : v.volume * groups_[static_cast<int>(v.group)] * master_;
    if (gain <= 0) {
      // A silent voice still moves on, so it is in the right place when it becomes audible again.
      Move(v, step * frames);
      continue;
    }
    const size_t n = clip.frames();
    const int clipChannels = clip.channels();
    // Move clears playing at the end of a clip that does not loop, which leaves the rest of the
    // buffer to the other voices.
    for (int i = 0; i < frames && v.playing; ++i) {
      const size_t i0 = static_cast<size_t>(v.position);
      // Linear interpolation: position 2.25 takes three quarters of frame 2 and a quarter of frame
      // 3. Past the last frame, a loop blends into frame 0 and other clips hold their last sample.
      const size_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
      const float f = static_cast<float>(v.position - static_cast<double>(i0));
      float* frame = out + static_cast<size_t>(i) * outChannels;
      if (clipChannels == 1) {
        const float s = gain * (at(i0) + (at(i1) - at(i0)) * f);
        for (size_t c = 0; c < outChannels; ++c) frame[c] += s;
      } else {
        const float l = gain * (at(i0, 0) + (at(i1, 0) - at(i0, 0)) * f);
        const float r = gain * (at(i0, 1) + (at(i1, 1) - at(i0, 1)) * f);
        // Stereo is averaged into a mono output; an output with more than two channels gets it in
        // the first two.
        if (outChannels == 1) {
          frame[0] += 0.5f * (l + r);
        } else {
          frame[0] += l;
          frame[1] += r;
        }
      }
      Move(v, step);
    }
  }
  // Many loud voices at once would wrap around in a 16-bit device format; hold them at full
  // scale instead.
  for (size_t i = 0; i < static_cast<size_t>(frames) * outChannels; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
