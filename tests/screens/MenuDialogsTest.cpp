// The menu screens' dialogs as the game builds them: an open dialog is drawn over every button of
// its screen and takes the touches meant for them, whichever was made first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenes/SceneCatalog.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UISystem.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class MenuDialogsTest : public testing::ScreensTest {
 protected:
  MenuDialogsTest() { RegisterGameScenes(*engine_); }
  // Where the graphic is drawn, by the screen's own draw list; false when it is not drawn.
  bool CentreOf(const engine::Graphic* g, engine::Vector2* at) {
    for (const auto& item : engine_->System<engine::UISystem>().DrawList())
      if (item.graphic == g) {
        *at = (item.corners[0] + item.corners[2]) * 0.5f;
        return item.clip.Contains(*at);
      }
    return false;
  }
};

TEST_F(MenuDialogsTest, AnOpenDialogCoversEveryButtonOfItsScreen) {
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
  const struct {
    const char* scene;
    std::vector<const char*> dialogs;
  } screens[] = {
      {"MenuScene",
       {"DailyRewardPanel", "RateDialog", "EarnCoinPanel", "QuitPanel", "RewardAdWait"}},
      {"VehicleSelectionScene", {"AlertPanel", "PurchasePanel", "EarnCoinPanel", "RewardAdWait"}},
      {"ItemPurchaseScene", {"AlertPanel", "EarnCoinPanel", "RewardAdWait"}},
      {"LevelSelectionScene", {"EarnCoinPanel", "RewardAdWait"}},
  };
  for (const auto& screen : screens) {
    ASSERT_TRUE(engine_->LoadScene(screen.scene));
    Frames(2);
    engine::GameObject* canvas = engine_->FindByPath("Canvas");
    ASSERT_NE(canvas, nullptr) << screen.scene;
    std::vector<engine::GameObject*> dialogs;
    for (const char* name : screen.dialogs) {
      engine::Transform* d = canvas->transform().Find(name);
      ASSERT_NE(d, nullptr) << screen.scene << "/" << name;
      d->gameObject().SetActive(false);
      dialogs.push_back(&d->gameObject());
    }
    for (engine::GameObject* dialog : dialogs) {
      SCOPED_TRACE(std::string(screen.scene) + "/" + dialog->name);
      dialog->SetActive(true);
      int covered = 0;
      for (engine::Button* button : canvas->GetComponentsInChildren<engine::Button>()) {
        if (button->transform().IsChildOf(&dialog->transform())) continue;
        engine::Vector2 at;
        if (!CentreOf(button->GetComponent<engine::Image>(), &at)) continue;
        const engine::Graphic* hit = engine_->System<engine::UISystem>().Raycast(at);
        ASSERT_NE(hit, nullptr) << button->gameObject().name;
        EXPECT_TRUE(hit->transform().IsChildOf(&dialog->transform()))
            << button->gameObject().name << " takes the touch, through \"" << hit->gameObject().name
            << "\"";
        ++covered;
      }
      EXPECT_GT(covered, 0);
      dialog->SetActive(false);
    }
  }
}

}  // namespace
}  // namespace game
