#pragma once
// The player's own settings, kept in the preference store beside the progress: music and effects
// volume, the play scene's hints and left-handed controls. A store written before these existed
// reads the defaults; a stored value out of range reads as the nearest sound one, said once in
// the log, and the store keeps what it holds until the player changes it.

namespace game {

class GameSettings {
 public:
  GameSettings() = delete;

  static constexpr float kDefaultMusicVolume = 0.8f;
  static constexpr float kDefaultEffectsVolume = 1.0f;

  static float MusicVolume();
  static float EffectsVolume();
  // On: the hint line on every level, not only the first ones.
  static bool Hints();
  // On: the joystick at the right and the drive buttons at the left.
  static bool LeftHanded();

  // Values are clamped to 0..1 before they are stored.
  static void SetMusicVolume(float volume);
  static void SetEffectsVolume(float volume);
  static void SetHints(bool on);
  static void SetLeftHanded(bool on);
};

}  // namespace game
