// The dialogs of the menu screens and of the play scene, made by one builder: an open dialog is
// drawn over every button of its screen and takes the touches meant for them, whichever was made
// first, and its own buttons lie on its card.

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
  // The drawn rectangle of `g` (bottom-left, top-right); false when it is not drawn.
  bool Drawn(const engine::Graphic* g, engine::Vector2* low, engine::Vector2* high) {
    for (const auto& item : engine_->System<engine::UISystem>().DrawList())
      if (item.graphic == g) {
        *low = item.corners[0];
        *high = item.corners[2];
        return true;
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
      {"GamePlay", {"EarnCoinPanel", "RewardAdWait"}},
  };
  for (const auto& screen : screens) {
    ASSERT_TRUE(engine_->LoadScene(screen.scene));
    // The play scene's loading cover is gone and its order shows by then.
    Seconds(1.5);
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
      // A shade behind the card, and every button of the dialog on the card.
      engine::Transform* shade = dialog->transform().Find("Shade");
      engine::Transform* card = dialog->transform().Find("Card");
      ASSERT_TRUE(shade && card) << "not made as a dialog";
      engine::Vector2 cardLow, cardHigh;
      ASSERT_TRUE(Drawn(card->gameObject().GetComponent<engine::Image>(), &cardLow, &cardHigh));
      for (engine::Button* button : dialog->GetComponentsInChildren<engine::Button>(true)) {
        const bool shown = button->gameObject().activeSelf();
        button->gameObject().SetActive(true);
        Frames(1);
        engine::Vector2 low, high;
        ASSERT_TRUE(Drawn(button->GetComponent<engine::Image>(), &low, &high))
            << button->gameObject().name;
        EXPECT_TRUE(low.x >= cardLow.x && low.y >= cardLow.y && high.x <= cardHigh.x &&
                    high.y <= cardHigh.y)
            << button->gameObject().name << " hangs out of the card";
        button->gameObject().SetActive(shown);
      }
      dialog->SetActive(false);
    }
  }
}

// The play scene's "+50" offer used to have no close: a mistaken tap cost an ad.
TEST_F(MenuDialogsTest, ThePlaySceneOfferClosesWithNoEventAndNoAd) {
  ASSERT_TRUE(engine_->LoadScene("GamePlay"));
  Seconds(1.5);
  // The order's panel covers the HUD until the player has read it.
  engine::GameObject* ok = engine_->FindByPath("Canvas/AlertPanel/OkButton");
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->GetComponent<engine::Button>()->Press());
  engine::GameObject* open = engine_->FindByPath("Canvas/HUD/EarnCoinsButton");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->GetComponent<engine::Button>()->Press());
  engine::GameObject* offer = engine_->FindByPath("Canvas/EarnCoinPanel");
  ASSERT_TRUE(offer && offer->activeSelf());
  const std::vector<std::string> events = analytics::ReceivedEvents();
  engine::GameObject* close = engine_->FindByPath("Canvas/EarnCoinPanel/CloseButton");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->GetComponent<engine::Button>()->Press());
  Seconds(1);
  EXPECT_FALSE(offer->activeSelf());
  EXPECT_EQ(analytics::ReceivedEvents(), events);
  EXPECT_FALSE(engine_->FindByPath("Canvas/RewardAdWait")->activeSelf());
}

}  // namespace
}  // namespace game
