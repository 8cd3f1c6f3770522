#pragma once
// The player's ears: the master volume and the pause of all sound, as game code reaches them
// (AudioListener::SetVolume(0) when the game is paused). They act on the running engine's
// AudioSystem.

namespace engine {

class AudioListener {
 public:
  // 0..1.
  static float volume();
  static void SetVolume(float volume);
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace engine
