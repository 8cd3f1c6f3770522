/*
 * Routes Play to the one instance registered in Awake, which puts the effect on the first idle
 * voice or, with none idle, on the voice whose start time in startedAt_ is oldest.
 */
#include "game/world/SoundEffects.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void SoundEffects::Describe(engine::TypeBuilder<SoundEffects>& t) {
  t.Field("lastEffect", &SoundEffects::lastEffect).Field("played", &SoundEffects::played);
}

void SoundEffects::Awake() {
  // The holder's copy in a later scene removes itself; so does its effects player.
  if (SoundEffects* live = instance_.get(); live && live != this) return;
  instance_ = this;
}

void SoundEffects::OnDestroy() {
  // A duplicate that Awake turned away must not clear the live instance when it is destroyed.
  if (instance_.get() == this) instance_ = nullptr;
}

void SoundEffects::Play(Sfx sfx) {
  if (SoundEffects* live = instance_.get()) live->PlayEffect(sfx);
}

void SoundEffects::PlayEffect(Sfx sfx) {
  lastEffect = std::string(GameSounds::Name(sfx));
  ++played;
  const double now = engine::Engine::Current().realtimeSinceStartup();
  // Stays -1 when no voice is set; the effect is then counted but not heard.
  int pick = -1;
  for (int i = 0; i < kVoices; ++i) {
    engine::AudioSource* v = voices[static_cast<size_t>(i)].get();
    if (!v) continue;
    if (!v->isPlaying()) {
      pick = i;
      break;
    }
    // With three busy voices started at 4, 2 and 3 seconds, pick goes from 0 to 1 and stays there,
    // so voice 1 is taken over.
    if (pick < 0 || startedAt_[static_cast<size_t>(i)] < startedAt_[static_cast<size_t>(pick)])
      pick = i;
  }
  if (pick < 0) return;
  engine::AudioSource& voice = *voices[static_cast<size_t>(pick)];
  voice.SetClip(GameSounds::Effect(sfx));
  voice.Play();
  startedAt_[static_cast<size_t>(pick)] = now;
}

}  // namespace game
