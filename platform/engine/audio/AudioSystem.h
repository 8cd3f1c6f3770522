#pragma once
// The engine's sound: the voices of every enabled AudioSource, the master and group volumes,
// and the mixer that a sound device's callback calls. Without a device (headless runs) each
// frame moves the voices on by the real time that passed, so playback state is the same to the
// game either way. With a device, a voice whose clip's samples are still to be made (see
// AudioClip::Later) waits at its start while a worker makes them.
//
// Everything the mixer reads sits behind one mutex; the mixer holds it for one buffer, which
// takes microseconds.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/core/Engine.h"

namespace engine {

class AudioSource;

class AudioSystem : public EngineSystem {
 public:
  enum class Group { Effects, Music };

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // 0..1; out-of-range values are clamped.
  float masterVolume() const;
  void SetMasterVolume(float volume);
  float groupVolume(Group group) const;
  void SetGroupVolume(Group group, float volume);
  // Silences everything and holds every voice where it is (the game in the background).
  bool paused() const;
  void SetPaused(bool paused);

  // A device is playing: from now on the mixer, not the frame, moves voices on. rate is the
  // device's sample rate; clips at another rate are resampled.
  void AttachOutput(int sampleRate);
  void DetachOutput();
  bool outputAttached() const;

  // Adds every playing voice into out (frames * channels interleaved floats, overwritten) and
  // moves the voices on. Any thread. With no output attached it mixes at the clip rate.
  void Mix(float* out, int frames, int channels);

  int playingCount() const;

  // --- for AudioSource ---
  struct Voice {
    uint32_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // frames into the clip
    bool playing = false;
    bool paused = false;
    bool loop = false;
    bool mute = false;
    float volume = 1;
    float pitch = 1;
    Group group = Group::Effects;
    AudioSource* owner = nullptr;  // read on the main thread only
  };
  uint32_t AddVoice(AudioSource* source);
  void RemoveVoice(uint32_t id);
  // Runs f on the voice under the lock; false when there is no such voice.
  template <class F>
  bool WithVoice(uint32_t id, F&& f) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
      if (v.id == id) {
        f(v);
        return true;
      }
    return false;
  }
  template <class F>
  bool WithVoice(uint32_t id, F&& f) const {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_)
      if (v.id == id) {
        f(v);
        return true;
      }
    return false;
  }

 private:
  void AdvanceFrame();
  void PushSettings();
  // Moves a voice on by frames of its clip; a voice that does not loop stops at the end.
  static void Move(Voice& v, double frames);

  Engine& engine_;
  int inputHandler_ = 0;
  int renderHandler_ = 0;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  uint32_t nextId_ = 1;
  float master_ = 1;
  float groups_[2] = {1, 1};
  bool paused_ = false;
  int outputRate_ = 0;  // 0: no device
};

}  // namespace engine
