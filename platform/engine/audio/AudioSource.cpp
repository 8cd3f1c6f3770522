/*
 * Controls one voice in the AudioSystem, which exists from OnEnable to OnDisable and is known here
 * only by its id, voice_. Playback calls change that voice under the system's lock, while the
 * public settings are plain members that Settle copies into it on enabling, on Play and at each
 * frame's Render phase. The clip is kept here as well, so it outlives the voice; the playback
 * position does not.
 */
#include "platform/engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

// Null when no engine is current; each caller tests for that and then leaves the voice alone.
AudioSystem* AudioSource::system() const {
  return Engine::HasCurrent() ? Engine::Current().FindSystem<AudioSystem>() : nullptr;
}

// Runs while the system's mutex is held, so it must not call anything that locks it again, such as
// isPlaying(). Volume 1.5 becomes 1, pitch 20 becomes 16 and pitch -1 becomes 1.
void AudioSource::Settle(AudioSystem::Voice& v) {
  v.loop = loop;
  v.mute = mute;
  v.group = group;
  v.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (std::isfinite(pitch) && pitch > 0) {
    v.pitch = std::min(pitch, 16.0f);
  } else {
    if (!reportedPitch_) {
      reportedPitch_ = true;
      Log::Warning("AudioSource on \"{}\": pitch {} is not above 0; playing at 1",
                   gameObject().name, pitch);
    }
    v.pitch = 1;
  }
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the same clip again leaves it playing where it is.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  if (AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [&](AudioSystem::Voice& v) {
      v.clip = clip_;
      v.playing = v.paused = false;
      v.position = 0;
    });
}

void AudioSource::Play() {
  AudioSystem* s = system();
  if (!s || !voice_) {
    Log::Warning("AudioSource on \"{}\": cannot play while disabled or inactive",
                 gameObject().name);
    return;
  }
  if (!clip_) {
    Log::Warning("AudioSource on \"{}\": Play with no clip", gameObject().name);
    return;
  }
  s->WithVoice(voice_, [&](AudioSystem::Voice& v) {
    Settle(v);
    v.clip = clip_;
    // Only a paused voice keeps its place; Play on one that is already sounding restarts it.
    if (!(v.playing && v.paused)) v.position = 0;
    v.playing = true;
    v.paused = false;
  });
}

void AudioSource::Pause() {
  // A stopped voice has playing false, so it cannot become paused.
  if (AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [](AudioSystem::Voice& v) { v.paused = v.playing; });
}

void AudioSource::UnPause() {
  if (AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [](AudioSystem::Voice& v) { v.paused = false; });
}

void AudioSource::Stop() {
  if (AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [](AudioSystem::Voice& v) {
      v.playing = v.paused = false;
      v.position = 0;
    });
}

bool AudioSource::isPlaying() const {
  bool playing = false;
  if (const AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [&](const AudioSystem::Voice& v) { playing = v.playing && !v.paused; });
  return playing;
}

bool AudioSource::isPaused() const {
  bool paused = false;
  if (const AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [&](const AudioSystem::Voice& v) { paused = v.paused; });
  return paused;
}

float AudioSource::time() const {
  double position = 0;
  if (const AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [&](const AudioSystem::Voice& v) { position = v.position; });
  // The position counts the clip's own frames, so pitch does not enter: 66150 frames at 44100 Hz
  // are 1.5 s.
  return clip_ ? static_cast<float>(position / clip_->frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (!clip_) return;
  if (!std::isfinite(seconds) || seconds < 0 || seconds > clip_->length()) {
    Log::Warning("AudioSource on \"{}\": time {} is outside the clip's 0..{} s; clamped",
                 gameObject().name, seconds, clip_->length());
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, clip_->length()) : 0.0f;
  }
  // Stops at the last frame, since Mix reads the sample at the position before moving on: 1 s into
  // a one-second clip at 44100 Hz gives frame 44099. An empty clip gives -1, which is raised to 0
  // below.
  const double frames =
      std::min<double>(seconds * clip_->frequency(), static_cast<double>(clip_->frames()) - 1);
  if (AudioSystem* s = system(); s && voice_)
    s->WithVoice(voice_, [&](AudioSystem::Voice& v) { v.position = std::max(0.0, frames); });
}

void AudioSource::OnEnable() {
  AudioSystem& s = Engine::Current().System<AudioSystem>();
  voice_ = s.AddVoice(this);
  s.WithVoice(voice_, [&](AudioSystem::Voice& v) {
    v.clip = clip_;
    Settle(v);
  });
  // Needs voice_ set above, or Play would refuse. A source without a clip is skipped here, which
  // avoids Play's warning.
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  if (AudioSystem* s = system(); s && voice_) s->RemoveVoice(voice_);
  // Zero is never a voice's id, so later calls see that there is none.
  voice_ = 0;
}

// The settings are bound as raw members with no setter to clamp them; Settle does that before the
// mixer sees a value.
void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Getter("enabled", [](const AudioSource& a) { return a.enabled(); });
  t.Getter("isPlaying", [](const AudioSource& a) { return a.isPlaying(); });
  t.Getter("isPaused", [](const AudioSource& a) { return a.isPaused(); });
  t.Getter("time", [](const AudioSource& a) { return a.time(); });
  t.Getter("clip", [](const AudioSource& a) { return a.clip_ ? a.clip_->name() : std::string(); });
  t.Field("loop", &AudioSource::loop);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("mute", &AudioSource::mute);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("group", &AudioSource::group);
  t.Op("Play", &AudioSource::Play);
  t.Op("Pause", &AudioSource::Pause);
  t.Op("UnPause", &AudioSource::UnPause);
  t.Op("Stop", &AudioSource::Stop);
}

}  // namespace engine
