#include "game/world/AudioManager.h"

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"

namespace game {

void AudioManager::Describe(engine::TypeBuilder<AudioManager>& t) {
  using A = AudioManager;
  t.Getter("Instance", [](const A&) { return static_cast<engine::Object*>(Instance()); })
      .Field("loopAudioSource", &A::loopAudioSource)
      .Field("singleAudioSource", &A::singleAudioSource)
      .Getter("menuClip", [](const A& a) { return static_cast<bool>(a.menuClip); })
      .Getter("gamePlayClip", [](const A& a) { return static_cast<bool>(a.gamePlayClip); })
      .Getter("levelCompleteClip",
              [](const A& a) { return static_cast<bool>(a.levelCompleteClip); });
}

void AudioManager::Awake() {
  if (AudioManager* live = instance_.get(); live && live != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());
}

}  // namespace game
