// Scene changes fade: the loading cover comes up over the old screen instead of popping on, and
// the new scene opens out of the cover's colour; each fade is over well before the load is.

#include "game/scenes/SceneCatalog.h"
#include "game/screens/ScreenFade.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class ScreenFadeTest : public testing::ScreensTest {
 protected:
  ScreenFadeTest() { RegisterGameScenes(*engine_); }
  float CoverAlpha() {
    engine::GameObject* cover = engine_->FindByPath("Canvas/LevelLoader");
    if (!cover || !cover->activeInHierarchy()) return 0;
    return cover->GetComponent<engine::Image>()->color().a;
  }
  float Veil() { return fade_ ? fade_->opacity : -1; }
  ScreenFade* fade_ = nullptr;
};

TEST_F(ScreenFadeTest, TheCoverFadesUpAndTheNextSceneOpensOutOfItWithNoFrameOfTheOld) {
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
  {
    engine::Engine::ConstructionScope scope(*engine_);
    fade_ = ScreenFade::Make();
  }
  ASSERT_TRUE(engine_->LoadScene("MenuScene"));
  Frames(2);
  EXPECT_EQ(Veil(), 0) << "the first scene of a run opens at once";

  engine::GameObject* play = engine_->FindByPath("Canvas/PlayButton");
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->GetComponent<engine::Button>()->Press());
  Frames(1);
  const float early = CoverAlpha();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 0.5f) << "the cover is still coming up a frame after the press";
  // Frame by frame until the showroom comes: its first frame is veiled in full.
  float veilAtArrival = -1;
  for (int i = 0; i < 400 && engine_->activeScene()->name() == "MenuScene"; ++i) {
    Frames(1);
    if (engine_->activeScene()->name() != "MenuScene") veilAtArrival = Veil();
  }
  ASSERT_EQ(engine_->activeScene()->name(), "VehicleSelectionScene");
  EXPECT_FLOAT_EQ(veilAtArrival, 1);
  EXPECT_EQ(engine_->FindByPath("Canvas/PlayButton"), nullptr) << "nothing of the menu is left";
  Seconds(0.15);
  EXPECT_GT(Veil(), 0);
  EXPECT_LT(Veil(), 1);
  Seconds(0.2);
  EXPECT_EQ(Veil(), 0);
  EXPECT_FALSE(fade_->veil->gameObject().activeSelf()) << "a clear veil is not drawn at all";
}

TEST_F(ScreenFadeTest, BeforeALevelTheCoverIsUpInFullLongBeforeTheLoadBegins) {
  {
    engine::Engine::ConstructionScope scope(*engine_);
    fade_ = ScreenFade::Make();
  }
  ASSERT_TRUE(engine_->LoadScene("LevelSelectionScene"));
  Frames(2);
  engine::GameObject* level = engine_->FindByPath("Canvas/ScrollView/Content/Level1");
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->GetComponent<engine::Button>()->Press());
  Frames(1);
  EXPECT_LT(CoverAlpha(), 0.5f);
  Seconds(0.25);
  EXPECT_FLOAT_EQ(CoverAlpha(), 1) << "the order is read on a cover that is up in full";
  EXPECT_EQ(engine_->activeScene()->name(), "LevelSelectionScene");
}

}  // namespace
}  // namespace game
