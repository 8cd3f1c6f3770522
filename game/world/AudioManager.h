#pragma once
// The one holder of the game's music and sound sources, kept across scene loads so that the music
// goes on through scene changes.

#include <memory>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class AudioSource;
}

namespace game {

class AudioManager : public engine::Behaviour {
  KC_TYPE(AudioManager)

 public:
  // The live holder; null when no scene has brought one.
  static AudioManager* Instance() { return instance_.get(); }

  engine::Ref<engine::AudioSource> loopAudioSource;
  engine::Ref<engine::AudioSource> singleAudioSource;
  std::shared_ptr<const engine::AudioClip> menuClip;
  std::shared_ptr<const engine::AudioClip> gamePlayClip;
  std::shared_ptr<const engine::AudioClip> levelCompleteClip;

  void Awake() override;

  // A holder object, "AudioManager", with its music and sound sources, the effects player and
  // the game's tunes, at the player's volumes. Made by the first scene; a later scene's copy
  // removes itself.
  static AudioManager* Make();
  // The stored music and effects volumes onto the engine's sound groups.
  static void ApplyVolumes();

  static void Describe(engine::TypeBuilder<AudioManager>& t);

 private:
  static inline engine::Ref<AudioManager> instance_;
};

}  // namespace game
