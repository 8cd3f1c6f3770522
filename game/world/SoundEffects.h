#pragma once
// Plays the game's sound effects (GameSounds) on a few sources of its own beside the music
// holder, so that effects overlap each other and the music without cutting them off. It is kept
// across scene loads with the holder; with none (a screen built alone in a test) effects are
// silent.

#include <array>
#include <string>

#include "game/world/GameSounds.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class AudioSource;
}

namespace game {

class SoundEffects : public engine::Behaviour {
  KC_TYPE(SoundEffects)

 public:
  // At most this many effects sound at once; a new one takes the voice that has played longest.
  static constexpr int kVoices = 3;

  static SoundEffects* Instance() { return instance_.get(); }
  // Plays sfx on the live instance; nothing without one.
  static void Play(Sfx sfx);

  std::array<engine::Ref<engine::AudioSource>, kVoices> voices;
  // What was played last and how many effects so far: for the driver's print and the tests.
  std::string lastEffect;
  int played = 0;

  void Awake() override;
  void OnDestroy() override;
  void PlayEffect(Sfx sfx);

  static void Describe(engine::TypeBuilder<SoundEffects>& t);

 private:
  static inline engine::Ref<SoundEffects> instance_;
  std::array<double, kVoices> startedAt_{};
};

}  // namespace game
