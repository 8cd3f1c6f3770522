#pragma once
// The sound of a vehicle hitting something: a short low thump with a crunch on top, louder for a
// harder knock. Each vehicle plays it from a source of its own whenever its handling counts a
// new knock. The motorbike kit uses it too.

#include <memory>

#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace carkit {

struct Knock {
  static std::shared_ptr<const engine::AudioClip> Clip();
  // A source for the knock on the vehicle's object, silent until played.
  static engine::AudioSource* MakeSource(engine::GameObject& vehicle);
  // Plays it for a knock that took `speedLost` m/s: 2.5 is a tap, 12 and more full volume.
  static void Play(engine::AudioSource* source, float speedLost);
};

}  // namespace carkit
