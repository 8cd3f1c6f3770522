#include "game/screens/MenuMusic.h"

#include "game/world/AudioManager.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Engine.h"

namespace game {

void MenuMusic::Play() {
  engine::Engine::Current().System<engine::AudioSystem>().SetMasterVolume(1);
  AudioManager* music = AudioManager::Instance();
  // A screen opened on its own (tests, --scene) may have no music holder yet.
  if (!music || !music->loopAudioSource) return;
  engine::AudioSource& source = *music->loopAudioSource;
  if (source.clip() != music->menuClip) source.SetClip(music->menuClip);
  if (!source.isPlaying()) source.Play();
}

}  // namespace game
