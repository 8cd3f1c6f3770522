// The game's music and effects: long enough themes, a short fanfare, an audible effect for every
// action, and a mix that stays below full scale when everything plays at once.

#include <algorithm>
#include <cmath>

#include "game/progress/GameConstants.h"
#include "game/progress/GameSettings.h"
#include "game/world/AudioManager.h"
#include "game/world/GameSounds.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/ui/Button.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

using game::GameSounds;
using game::Sfx;

float Peak(const engine::AudioClip& clip) {
  float peak = 0;
  for (float s : clip.data()) peak = std::max(peak, std::fabs(s));
  return peak;
}

// The loudness of a stretch of a clip, all channels together.
float Rms(const engine::AudioClip& clip, float from, float seconds) {
  const size_t ch = static_cast<size_t>(clip.channels());
  const size_t a = static_cast<size_t>(from * static_cast<float>(clip.frequency())) * ch;
  const size_t b =
      std::min(clip.data().size(),
               a + static_cast<size_t>(seconds * static_cast<float>(clip.frequency())) * ch);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += clip.data()[i] * clip.data()[i];
  return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.0f;
}

TEST(GameSoundsTest, ThemesRunHalfAMinuteAndTheFanfareTwoToThreeSecondsWithSoundAllThrough) {
  for (auto [name, clip] :
       {std::pair{"menu", GameSounds::MenuTheme()}, std::pair{"play", GameSounds::PlayTheme()}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_GE(clip->length(), 30.0f);
    EXPECT_NEAR(Peak(*clip), GameSounds::kMusicPeak, 1e-3f);
    // No silent stretch: every second carries the band.
    for (float t = 0; t + 1 <= clip->length(); t += 1)
      EXPECT_GT(Rms(*clip, t, 1), 0.03f) << "quiet second at " << t << " s";
    // The second half is not the first one again.
    const float half = clip->length() / 2;
    double diff = 0;
    const size_t n = clip->data().size() / 2;
    for (size_t i = 0; i < n; ++i) diff += std::fabs(clip->data()[i] - clip->data()[i + n]);
    EXPECT_GT(diff / static_cast<double>(n), 0.01) << "repeats after " << half << " s";
  }
  auto fanfare = GameSounds::LevelCompleteFanfare();
  ASSERT_TRUE(fanfare);
  EXPECT_GE(fanfare->length(), 2.0f);
  EXPECT_LE(fanfare->length(), 3.0f);
  EXPECT_NEAR(Peak(*fanfare), GameSounds::kFanfarePeak, 1e-3f);
  // It rings out to silence instead of stopping dead.
  EXPECT_GT(Rms(*fanfare, 1.0f, 0.5f), 0.03f);
  EXPECT_LT(Rms(*fanfare, fanfare->length() - 0.05f, 0.05f), 0.01f);
}

TEST(GameSoundsTest, EveryEffectIsShortAudibleAndWithinItsShare) {
  for (Sfx sfx : game::kAllSfx) {
    SCOPED_TRACE(std::string(GameSounds::Name(sfx)));
    auto clip = GameSounds::Effect(sfx);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), GameSounds::Name(sfx));
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 1.6f);
    EXPECT_GT(Peak(*clip), 0.08f);
    EXPECT_LE(Peak(*clip), GameSounds::kEffectPeak + 1e-4f);
  }
}

class SoundMixTest : public WorldTest {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::PrefsStore::InMemory());
    {
      engine::Engine::ConstructionScope scope(*engine_);
      audio_ = game::AudioManager::Make();
    }
    Frames(1);
    // From now on only the mixer moves the voices on, as with a sound device.
    system().AttachOutput(engine::AudioClip::kSampleRate);
  }
  engine::AudioSystem& system() { return engine_->System<engine::AudioSystem>(); }
  // Mixes `seconds` of sound in frame-sized buffers; every `effectEvery` s a new effect starts,
  // taking the effects in turn. Returns the peak of the mix.
  float MixWithEffects(float seconds, float effectEvery) {
    const int perFrame = engine::AudioClip::kSampleRate / 60;
    std::vector<float> buffer(static_cast<size_t>(perFrame) * 2);
    float peak = 0, sinceEffect = effectEvery;
    size_t next = 0;
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      sinceEffect += 1.0f / 60;
      if (sinceEffect >= effectEvery) {
        sinceEffect = 0;
        game::SoundEffects::Play(game::kAllSfx[next++ % game::kAllSfx.size()]);
      }
      Frames(1);
      system().Mix(buffer.data(), perFrame, 2);
      for (float s : buffer) peak = std::max(peak, std::fabs(s));
    }
    return peak;
  }
  game::AudioManager* audio_ = nullptr;
};

TEST_F(SoundMixTest, TheLoudestCaseOfMusicAndEveryEffectVoiceStaysBelowFullScale) {
  // Even with every voice at its peak in the same sample, the sum is below full scale.
  EXPECT_LT(GameSounds::kMusicPeak + game::SoundEffects::kVoices * GameSounds::kEffectPeak, 1.0f);
  EXPECT_LT(GameSounds::kFanfarePeak + game::SoundEffects::kVoices * GameSounds::kEffectPeak, 1.0f);

  // The whole play theme at full volume under a new effect every 0.15 s: the mix is rendered
  // as a device would take it, and never reaches the mixer's hold at full scale.
  system().SetGroupVolume(engine::AudioSystem::Group::Music, 1);
  system().SetGroupVolume(engine::AudioSystem::Group::Effects, 1);
  audio_->loopAudioSource->SetClip(audio_->gamePlayClip);
  audio_->loopAudioSource->Play();
  const float music = MixWithEffects(GameSounds::PlayTheme()->length(), 0.15f);
  EXPECT_GT(music, 0.3f) << "the mix was rendered";
  EXPECT_LT(music, 0.99f);

  // The fanfare with the coins counting up over it.
  audio_->loopAudioSource->Pause();
  audio_->singleAudioSource->SetClip(audio_->levelCompleteClip);
  audio_->singleAudioSource->Play();
  const float fanfare = MixWithEffects(3, 0.05f);
  EXPECT_GT(fanfare, 0.3f);
  EXPECT_LT(fanfare, 0.99f);
}

TEST_F(SoundMixTest, EffectsOverlapOnTheirOwnVoicesAndAnyButtonPressClicks) {
  auto* effects = audio_->gameObject().GetComponent<game::SoundEffects>();
  ASSERT_NE(effects, nullptr);
  ASSERT_EQ(game::SoundEffects::Instance(), effects);
  game::SoundEffects::Play(Sfx::Failure);
  game::SoundEffects::Play(Sfx::HandOver);
  int playing = 0;
  for (auto& v : effects->voices) playing += v->isPlaying();
  EXPECT_EQ(playing, 2) << "the second effect did not cut off the first";
  EXPECT_EQ(effects->lastEffect, "HandOver");

  // A fourth effect takes the voice that started first.
  game::SoundEffects::Play(Sfx::Mount);
  game::SoundEffects::Play(Sfx::Purchase);
  EXPECT_EQ(effects->voices[0]->clip(), GameSounds::Effect(Sfx::Purchase));
  EXPECT_EQ(effects->voices[1]->clip(), GameSounds::Effect(Sfx::HandOver));

  // Effects play in the effects group, music in the music group, so each volume is its own.
  for (auto& v : effects->voices) EXPECT_EQ(v->group, engine::AudioSystem::Group::Effects);
  EXPECT_EQ(audio_->loopAudioSource->group, engine::AudioSystem::Group::Music);

  GameObject* o = Obj("Button");
  auto* button = o->AddComponent<engine::Button>();
  const int before = effects->played;
  button->Press();
  EXPECT_EQ(effects->played, before + 1);
  EXPECT_EQ(effects->lastEffect, "Button");
}

}  // namespace
}  // namespace world_test

namespace world_test {
namespace {

TEST_F(SoundMixTest, TheStoredVolumesSetTheMusicAndEffectsGroupsAtStartAndOnChange) {
  // SetUp made the holder on a fresh store: the defaults.
  EXPECT_FLOAT_EQ(system().groupVolume(engine::AudioSystem::Group::Music),
                  game::GameSettings::kDefaultMusicVolume);
  EXPECT_FLOAT_EQ(system().groupVolume(engine::AudioSystem::Group::Effects), 1);
  game::GameSettings::SetMusicVolume(0.2f);
  game::GameSettings::SetEffectsVolume(0.6f);
  game::AudioManager::ApplyVolumes();
  EXPECT_FLOAT_EQ(system().groupVolume(engine::AudioSystem::Group::Music), 0.2f);
  EXPECT_FLOAT_EQ(system().groupVolume(engine::AudioSystem::Group::Effects), 0.6f);
}

}  // namespace
}  // namespace world_test
