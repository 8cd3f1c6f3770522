// The player's settings in the preference store: defaults for stores that predate them, sound
// values for stored nonsense, and writes that keep to 0..1.

#include "game/progress/GameConstants.h"
#include "game/progress/GameSettings.h"
#include "tests/progress/ProgressTestFixture.h"
#include "tests/support/LogLines.h"

namespace game {
namespace {

using Settings = ProgressTest;

TEST_F(Settings, AStoreFromBeforeTheSettingsReadsTheDefaultsAndKeepsItsProgress) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 420);
  engine::Prefs::SetInt(GameConstants::LEVEL_UNLOCK, 3);
  EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), GameSettings::kDefaultMusicVolume);
  EXPECT_FLOAT_EQ(GameSettings::EffectsVolume(), GameSettings::kDefaultEffectsVolume);
  EXPECT_FALSE(GameSettings::Hints());
  EXPECT_FALSE(GameSettings::LeftHanded());
  GameSettings::SetLeftHanded(true);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::COINS_EARNED, 0), 420);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::LEVEL_UNLOCK, 0), 3);
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::LEFT_HANDED, 0), 1);
}

TEST_F(Settings, StoredVolumesOutsideTheRangeReadAsTheNearestSoundOneAndAreToldOnce) {
  struct Case {
    float stored;
    float read;
    bool told;
  };
  for (const Case& c : {Case{0.35f, 0.35f, false}, Case{0, 0, false}, Case{1, 1, false},
                        Case{1.7f, 1, true}, Case{-2, 0, true}}) {
    SCOPED_TRACE(c.stored);
    kctest::LogLines log;
    engine::Prefs::SetFloat(GameConstants::MUSIC_VOLUME, c.stored);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), c.read);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), c.read);
    const auto warnings = log.At(engine::LogLevel::Warning);
    // Once per run for a key: the first bad value is told, later reads stay quiet.
    if (c.told && c.stored == 1.7f) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("food_music_volume"), std::string::npos) << warnings[0];
    }
    if (!c.told) {
      EXPECT_TRUE(warnings.empty());
    }
    // What the store holds is not touched until the player sets a value.
    const float held = engine::Prefs::GetFloat(GameConstants::MUSIC_VOLUME, 5);
    EXPECT_FLOAT_EQ(held, c.stored);
  }
}

TEST_F(Settings, WritesAreKeptWithinTheRange) {
  for (auto [given, kept] :
       {std::pair{0.4f, 0.4f}, std::pair{3.0f, 1.0f}, std::pair{-1.0f, 0.0f}}) {
    GameSettings::SetEffectsVolume(given);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(GameConstants::EFFECTS_VOLUME, 9), kept);
    GameSettings::SetMusicVolume(given);
    EXPECT_FLOAT_EQ(GameSettings::MusicVolume(), kept);
  }
  GameSettings::SetHints(true);
  EXPECT_TRUE(GameSettings::Hints());
  GameSettings::SetHints(false);
  EXPECT_FALSE(GameSettings::Hints());
}

}  // namespace
}  // namespace game
