#pragma once
// The game's music and sound effects, composed in code with the engine's synthesizer. Each is
// rendered once and shared after that: the effects on first use, the tunes' samples when first
// needed (a sound device plays them, or something reads them).
//
// Levels are balanced by peak: the tunes stay at kMusicPeak and each effect at or below
// kEffectPeak, so the music and as many effects as SoundEffects plays at once never reach full
// scale together.

#include <array>
#include <memory>
#include <string_view>

#include "platform/engine/audio/AudioClip.h"

namespace game {

enum class Sfx {
  Button,     // any button press
  ClockTick,  // the kitchen clock while the dish cooks
  PickUp,     // the dish or the food box taken up
  Drop,       // the dish put into the food box
  Mount,      // on the motorbike or into the van
  HandOver,   // the food handed to the customer
  Coin,       // one step of the coins counting up
  Failure,    // the level is lost
  Revive,     // back into the level after a rewarded ad
  Purchase,   // a vehicle or a kitchen item bought
  Locked,     // a tap on something still locked
  LowTime,    // each of the level's last ten seconds
};

inline constexpr std::array<Sfx, 12> kAllSfx = {
    Sfx::Button, Sfx::ClockTick, Sfx::PickUp, Sfx::Drop,     Sfx::Mount,  Sfx::HandOver,
    Sfx::Coin,   Sfx::Failure,   Sfx::Revive, Sfx::Purchase, Sfx::Locked, Sfx::LowTime};

class GameSounds {
 public:
  GameSounds() = delete;

  static constexpr float kMusicPeak = 0.4f;
  static constexpr float kFanfarePeak = 0.4f;
  static constexpr float kEffectPeak = 0.19f;

  // Looping themes, stereo, each longer than 30 s before it repeats.
  static std::shared_ptr<const engine::AudioClip> MenuTheme();
  static std::shared_ptr<const engine::AudioClip> PlayTheme();
  // The won level's fanfare, played once: between 2 and 3 s.
  static std::shared_ptr<const engine::AudioClip> LevelCompleteFanfare();
  static std::shared_ptr<const engine::AudioClip> Effect(Sfx sfx);
  static std::string_view Name(Sfx sfx);
};

}  // namespace game
