/*
 * Forwards master volume and pause to the AudioSystem of whichever engine is current at the call;
 * it keeps no state, so a volume set out of range reads back clamped.
 */
#include "platform/engine/audio/AudioListener.h"

#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Engine.h"

namespace engine {

float AudioListener::volume() {
  return Engine::Current().System<AudioSystem>().masterVolume();
}
void AudioListener::SetVolume(float volume) {
  Engine::Current().System<AudioSystem>().SetMasterVolume(volume);
}
bool AudioListener::pause() {
  return Engine::Current().System<AudioSystem>().paused();
}
void AudioListener::SetPause(bool paused) {
  Engine::Current().System<AudioSystem>().SetPaused(paused);
}

}  // namespace engine
