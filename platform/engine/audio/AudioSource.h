#pragma once
// Plays a clip. Settings (volume, pitch, loop, mute, group) take effect at the end of the frame
// they are changed in, or at once with Play. Playback runs in real time: a frozen game (time
// scale 0) does not stop the music; pause it, or pause all sound.

#include <memory>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class AudioSource : public Behaviour {
  KC_TYPE(AudioSource)

  bool loop = false;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed; above 0
  bool mute = false;
  // Starts playing each time the source becomes enabled on an active object.
  bool playOnAwake = true;
  AudioSystem::Group group = AudioSystem::Group::Effects;

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A different clip stops the source.
  void SetClip(std::shared_ptr<const AudioClip> clip);

  // From the start, or from where it was paused. Only while enabled on an active object.
  void Play();
  void Pause();
  // Resumes a paused source; nothing otherwise.
  void UnPause();
  // Back to the start, not playing.
  void Stop();

  // False while paused, and once a clip that does not loop has played to its end.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<AudioSource>& t);

 private:
  friend class AudioSystem;
  // The settings as the mixer takes them: clamped, with bad values reported once.
  void Settle(AudioSystem::Voice& v);
  AudioSystem* system() const;
  std::shared_ptr<const AudioClip> clip_;
  uint32_t voice_ = 0;
  bool reportedPitch_ = false;
};

}  // namespace engine
