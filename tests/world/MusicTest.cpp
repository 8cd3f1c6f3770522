// The music holder that outlives scene loads.

#include "game/world/AudioManager.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

// Checks that one music holder survives scene changes. Two scenes each bring a holder of their
// own; the first one loaded starts its music, and after each later load it must still be the
// instance, still be playing its clip, and be the only holder left.
class MusicTest : public WorldTest {
 protected:
  // What each scene brings: a holder with a looping music source playing `clip`.
  static void Holder(std::shared_ptr<const engine::AudioClip> clip) {
    engine::Engine::ConstructionScope scope(engine::Engine::Current());
    GameObject* o = Obj("AudioManager");
    auto* audio = o->AddComponent<game::AudioManager>();
    auto* loop = Obj("Music", &o->transform())->AddComponent<engine::AudioSource>();
    loop->loop = true;
    // Nothing plays by itself, so the sound checked later comes from the test's own Play call.
    loop->playOnAwake = false;
    audio->loopAudioSource = loop;
    audio->singleAudioSource = Obj("Sound", &o->transform())->AddComponent<engine::AudioSource>();
    audio->menuClip = clip;
  }
};

TEST_F(MusicTest, TheFirstHolderKeepsPlayingThroughSceneLoadsAndLaterCopiesRemoveThemselves) {
  auto tune = engine::AudioClip::Create("tune", std::vector<float>(44100, 0.1f));
  auto other = engine::AudioClip::Create("other", std::vector<float>(44100, 0.2f));
  // The lambda keeps its own shared pointer to the clip, so the scene can be built again later.
  engine_->RegisterScene("Menu", 1, [tune](engine::Scene&) { Holder(tune); });
  engine_->RegisterScene("Shop", 2, [other](engine::Scene&) { Holder(other); });
  ASSERT_TRUE(engine_->LoadScene("Menu"));
  Frames(1);
  game::AudioManager* first = game::AudioManager::Instance();
  ASSERT_NE(first, nullptr);
  first->loopAudioSource->SetClip(first->menuClip);
  first->loopAudioSource->Play();
  for (const char* scene : {"Shop", "Menu", "Shop"}) {
    SCOPED_TRACE(scene);
    auto load = engine_->LoadSceneAsync(scene);
    ASSERT_TRUE(load);
    // Loading takes several frames. The limit of 30 turns a stuck load into a failure instead of
    // an endless loop.
    for (int i = 0; i < 30 && !load->isDone; ++i) Frames(1);
    ASSERT_TRUE(load->isDone);
    Frames(1);
    EXPECT_EQ(game::AudioManager::Instance(), first);
    EXPECT_TRUE(first->loopAudioSource->isPlaying());
    // Shop's holder carries the other clip, so this tells the first holder's music from a copy's.
    EXPECT_EQ(first->loopAudioSource->clip(), tune);
    int holders = 0;
    for (GameObject* root : engine_->AllRoots()) holders += root->name == "AudioManager";
    EXPECT_EQ(holders, 1) << "the scene's copy removed itself";
  }
}

}  // namespace
}  // namespace world_test
