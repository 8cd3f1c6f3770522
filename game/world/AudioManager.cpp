/*
 * Builds the game's audio holder and keeps a single one alive. Make creates the object, its
 * sources and its clips, then sets the volumes and the button click sound; Awake records the first
 * holder in the shared instance_ and destroys the object of a later one. Loudness is set per sound
 * group, so ApplyVolumes needs no holder.
 */
#include "game/world/AudioManager.h"

#include "game/progress/GameSettings.h"
#include "game/world/GameSounds.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Button.h"

namespace game {

void AudioManager::Describe(engine::TypeBuilder<AudioManager>& t) {
  using A = AudioManager;
  // Clips are exposed only as present or absent, since they are shared pointers and not engine
  // objects.
  t.Getter("Instance", [](const A&) { return static_cast<engine::Object*>(Instance()); })
      .Field("loopAudioSource", &A::loopAudioSource)
      .Field("singleAudioSource", &A::singleAudioSource)
      .Getter("menuClip", [](const A& a) { return static_cast<bool>(a.menuClip); })
      .Getter("gamePlayClip", [](const A& a) { return static_cast<bool>(a.gamePlayClip); })
      .Getter("levelCompleteClip",
              [](const A& a) { return static_cast<bool>(a.levelCompleteClip); });
}

void AudioManager::Awake() {
  // A duplicate returns before touching instance_, so the first holder stays the one Instance()
  // gives.
  if (AudioManager* live = instance_.get(); live && live != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());
}

AudioManager* AudioManager::Make() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* o = e.CreateGameObject("AudioManager");
  auto* audio = o->AddComponent<AudioManager>();
  auto* effects = o->AddComponent<SoundEffects>();
  // Gives each source its own child object under the holder, with playOnAwake off so that it does
  // not start by itself.
  auto source = [&](const char* name, engine::AudioSystem::Group group) {
    auto* s = e.CreateGameObject(name, &o->transform())->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->group = group;
    return s;
  };
  using G = engine::AudioSystem::Group;
  audio->loopAudioSource = source("Music", G::Music);
  audio->loopAudioSource->loop = true;
  // The fanfare stands in for the music, so the music volume sets it.
  audio->singleAudioSource = source("Sound", G::Music);
  // Fills one source per voice, kVoices in all, for SoundEffects to play through.
  for (int i = 0; i < SoundEffects::kVoices; ++i)
    effects->voices[static_cast<size_t>(i)] = source("Effect", G::Effects);
  audio->menuClip = GameSounds::MenuTheme();
  audio->gamePlayClip = GameSounds::PlayTheme();
  audio->levelCompleteClip = GameSounds::LevelCompleteFanfare();
  // With a sound device the tunes are made on a worker in the order they are heard, while the
  // first screens are drawn; without one nothing ever reads them.
  if (e.System<engine::AudioSystem>().outputAttached())
    engine::AudioClip::PrepareInBackground(
        {audio->menuClip, audio->gamePlayClip, audio->levelCompleteClip});
  ApplyVolumes();
  // The handler captures nothing, so it does not depend on this holder staying alive.
  engine::Button::anyPressed = [](const engine::Button&) { SoundEffects::Play(Sfx::Button); };
  return audio;
}

// Reads the stored settings at each call, so a changed volume takes effect only once this runs
// again.
void AudioManager::ApplyVolumes() {
  auto& system = engine::Engine::Current().System<engine::AudioSystem>();
  system.SetGroupVolume(engine::AudioSystem::Group::Music, GameSettings::MusicVolume());
  system.SetGroupVolume(engine::AudioSystem::Group::Effects, GameSettings::EffectsVolume());
}

}  // namespace game
