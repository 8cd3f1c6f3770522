/*
 * Guards the volumes on both sides of the store: reads go through ReadVolume and writes through
 * Clamped. Callers therefore get a finite number from 0 to 1 whatever the store holds. The
 * switches are integers, where a non-zero value reads as on.
 */
#include "game/progress/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/progress/GameConstants.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"

namespace game {

namespace {

float ReadVolume(const std::string& key, float def) {
  const float v = engine::Prefs::GetFloat(key, def);
  if (std::isfinite(v) && v >= 0 && v <= 1) return v;
  // A stored 1.5 becomes 1 and -0.2 becomes 0, while NaN or an infinity has no nearest value and
  // becomes the default.
  const float safe = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : def;
  // Keys already reported, kept between calls so that repeated reads of a bad volume do not fill
  // the log.
  static std::vector<std::string> told;
  if (std::find(told.begin(), told.end(), key) == told.end()) {
    told.push_back(key);
    engine::Log::Warning("Settings: stored \"{}\" is {}, outside 0 to 1; using {}", key, v, safe);
  }
  return safe;
}

bool ReadSwitch(const std::string& key) {
  return engine::Prefs::GetInt(key, 0) != 0;
}

// NaN and the infinities become 0; std::clamp alone would let NaN through.
float Clamped(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

float GameSettings::MusicVolume() {
  return ReadVolume(GameConstants::MUSIC_VOLUME, kDefaultMusicVolume);
}
float GameSettings::EffectsVolume() {
  return ReadVolume(GameConstants::EFFECTS_VOLUME, kDefaultEffectsVolume);
}
bool GameSettings::Hints() {
  return ReadSwitch(GameConstants::HINTS);
}
bool GameSettings::LeftHanded() {
  return ReadSwitch(GameConstants::LEFT_HANDED);
}

void GameSettings::SetMusicVolume(float volume) {
  engine::Prefs::SetFloat(GameConstants::MUSIC_VOLUME, Clamped(volume));
}
void GameSettings::SetEffectsVolume(float volume) {
  engine::Prefs::SetFloat(GameConstants::EFFECTS_VOLUME, Clamped(volume));
}
void GameSettings::SetHints(bool on) {
  engine::Prefs::SetInt(GameConstants::HINTS, on ? 1 : 0);
}
void GameSettings::SetLeftHanded(bool on) {
  engine::Prefs::SetInt(GameConstants::LEFT_HANDED, on ? 1 : 0);
}

}  // namespace game
