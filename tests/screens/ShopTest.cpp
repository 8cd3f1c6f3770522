/*
 * Drives the shop screen over four machine displays: the tests browse, buy, select, earn coins or
 * press back, then check texts, panels, stored preferences and logged events. Coins and owned
 * machines live in the preference store, which the tests write directly. A move slides the next
 * display in over about half a second and further moves are refused meanwhile, so tests must step
 * frames between moves. Machines are numbered from 0 in the order of their displays.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/ItemPurchaseConstroller.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class ShopTest : public testing::ScreensTest {
 protected:
  ShopTest() {
    engine::GameObject* ui = Make("Shop");
    shop = ui->AddComponent<ItemPurchaseConstroller>();
    shop->coinTxt = MakeText("Coins", ui);
    shop->priceTitle = MakeText("PriceTitle", ui);
    shop->priceTxt = MakeText("Price", ui);
    shop->itemNameTxt = MakeText("Name", ui);
    shop->alertPanel = Hidden("Alert", ui);
    // Both alert texts hang under the panel, so they appear and vanish with it.
    shop->alertHeadingTxt = MakeText("AlertTitle", shop->alertPanel.get());
    shop->alertDescriptionTxt = MakeText("AlertText", shop->alertPanel.get());
    shop->purchaseBtn = Make("PurchaseBtn", ui);
    shop->earnCoinPanel = Hidden("EarnCoins", ui);
    shop->loader = MakeLoader();
    shop->loadAds = MakeAdWait();
    engine::GameObject* items = Make("Items", ui);
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* d = Make("Display" + std::to_string(i), items);
      d->AddComponent<engine::RectTransform>();
      // The resting place in the middle, to which a sliding display must return.
      d->transform().SetPosition({400, 300, 0});
      displays.push_back(d);
    }
    shop->items = items;
    auto marker = [&](const char* name, float x) {
      engine::GameObject* m = Make(name, ui);
      auto* r = m->AddComponent<engine::RectTransform>();
      // The markers lie 800 to either side of the resting place and 20 off it in height, so a test
      // can tell the start of a slide from its end on both axes.
      m->transform().SetPosition({x, 320, 0});
      return r;
    };
    shop->forwardRect = marker("Forward", 1200);
    shop->backwardRect = marker("Backward", -400);
  }
  void Go(bool forward) {
    forward ? shop->Forward() : shop->Backward();
    // Longer than a slide, so the next move is not refused.
    Seconds(0.6);
  }
  bool PriceShown() {
    const bool shown = shop->priceTxt->gameObject().activeSelf();
    // Title, price and button must appear and vanish together; a caller asking about one checks
    // all three.
    EXPECT_EQ(shop->priceTitle->gameObject().activeSelf(), shown);
    EXPECT_EQ(shop->purchaseBtn->activeSelf(), shown);
    return shown;
  }
  std::pair<std::string, std::string> Alert() {
    // Texts of a closed panel could be left over from an earlier alert, so the panel must be open.
    EXPECT_TRUE(shop->alertPanel->activeSelf());
    return {shop->alertHeadingTxt->text(), shop->alertDescriptionTxt->text()};
  }

  ItemPurchaseConstroller* shop = nullptr;
  std::vector<engine::GameObject*> displays;
};

TEST_F(ShopTest, OnAFirstStartEveryMachineShowsItsNameAndPrice) {
  Frames(1);
  EXPECT_EQ(Events().back(), "ItemPurchaseSceneItemPurchase_Start");
  const char* names[] = {"Cheese Machine", "Small Oven", "Big Oven", "Refrigerator"};
  const char* prices[] = {"$250", "$400", "$700", "$1000"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The first machine is on display from the start; only the others need a move.
    if (i > 0) Go(true);
    EXPECT_EQ(shop->CurrentItem(), i);
    EXPECT_EQ(shop->itemNameTxt->text(), names[i]);
    EXPECT_TRUE(PriceShown());
    EXPECT_EQ(shop->priceTxt->text(), prices[i]);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(displays[d]->activeSelf(), d == i) << d;
  }
}

TEST_F(ShopTest, BrowsingStopsAtBothEndsAndSlidesFromTheMarkers) {
  Frames(1);
  shop->Backward();
  // Refused at the first machine without starting a slide, as the move right after it is accepted.
  EXPECT_EQ(shop->CurrentItem(), 0);
  shop->Forward();
  EXPECT_FALSE(shop->CanChangeItem());
  // No frame has passed: the call itself puts the incoming display on the marker before the slide
  // begins.
  EXPECT_FLOAT_EQ(displays[1]->transform().position().x, 1200);
  EXPECT_FLOAT_EQ(displays[1]->transform().position().y, 320);
  shop->Forward();  // refused mid-slide
  EXPECT_EQ(shop->CurrentItem(), 1);
  Seconds(0.55);
  EXPECT_TRUE(shop->CanChangeItem());
  EXPECT_FLOAT_EQ(displays[1]->transform().position().x, 400);
  EXPECT_FLOAT_EQ(displays[1]->transform().position().y, 300);
  shop->Backward();
  // Going back, the display comes in from the other side.
  EXPECT_FLOAT_EQ(displays[0]->transform().position().x, -400);
  Seconds(0.6);
  Go(true);
  Go(true);
  Go(true);
  // From machine 0 the fourth move has nowhere to go, so the number stays at 3.
  Go(true);
  EXPECT_EQ(shop->CurrentItem(), 3);
}

TEST_F(ShopTest, BuyingAtExactlyThePriceLeavesZeroAndLogsTheName) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 400);
  Frames(1);
  Go(true);
  shop->Purchase();
  // 400 - 400 = 0: a balance equal to the price is enough.
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(shop->coinTxt->text(), "0");
  // Ownership is stored under the display name with its space, while the event name has an
  // underscore instead.
  EXPECT_EQ(engine::Prefs::GetInt("Small Oven", 0), 1);
  EXPECT_EQ(Alert(),
            std::make_pair(std::string("Congratulations"), std::string("You have purchased")));
  EXPECT_FALSE(PriceShown());
  EXPECT_TRUE(displays[1]->activeSelf());  // the display stays while the panel is open
  const std::vector<std::string> events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "ItemPurchaseScenePurchaseButtonClick");
  EXPECT_EQ(events.back(), "ItemPurchaseScenePurchased_Small_Oven");
}

TEST_F(ShopTest, TooFewCoinsAndASecondPressChangeNothing) {
  // One coin short of the 250 asked; the refusal must neither take coins nor write an ownership
  // key.
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 249);
  Frames(1);
  shop->Purchase();
  EXPECT_EQ(Alert(), std::make_pair(std::string("Alert"), std::string("Not enough coins")));
  EXPECT_EQ(Coins(), 249);
  EXPECT_FALSE(engine::Prefs::HasKey("Cheese Machine"));

  // Changed with no frame in between, so the purchase has to read the balance from the store when
  // pressed.
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 600);
  shop->Purchase();
  shop->Purchase();
  // 600 - 250 = 350. A second charge would leave 100, but the machine is already owned.
  EXPECT_EQ(Coins(), 350);
  int purchases = 0, clicks = 0;
  for (const std::string& e : Events()) {
    purchases += e == "ItemPurchaseScenePurchased_Cheese_Machine";
    clicks += e == "ItemPurchaseScenePurchaseButtonClick";
  }
  EXPECT_EQ(purchases, 1);
  // Each press logs a click, whether it is refused, buys or repeats; only one of the three logs a
  // purchase.
  EXPECT_EQ(clicks, 3);
}

TEST_F(ShopTest, SelectGoesToPlayOnlyWithTheMachineOnDisplayOwned) {
  // Owning the last machine does not help while the first is on display. Three moves later it is
  // the one shown, and the same button starts the load.
  engine::Prefs::SetInt(GameConstants::REFRIGERATOR, 1);
  Frames(1);
  shop->Select();
  EXPECT_EQ(Alert(), std::make_pair(std::string("Alert"),
                                    std::string("Item not available, need to purchase it")));
  EXPECT_FALSE(shop->loader->gameObject().activeSelf());
  EXPECT_EQ(Events().back(), "ItemPurchaseSceneSelectButtonClick");
  Go(true);
  Go(true);
  Go(true);
  EXPECT_FALSE(PriceShown());
  shop->Select();
  EXPECT_EQ(shop->loader->SceneToLoad(), GameConstants::GAME_SCENE);
  Frames(10);
  EXPECT_EQ(engine_->activeScene()->name(), GameConstants::GAME_SCENE);
}

TEST_F(ShopTest, RewardedCoinsAddFiftyWithNoSuccessEvent) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 1);
  Frames(1);
  shop->earnCoinPanel->SetActive(true);
  shop->AddRewardedCoin();
  EXPECT_FALSE(shop->earnCoinPanel->activeSelf());
  EXPECT_TRUE(shop->loadAds->gameObject().activeSelf());
  EXPECT_EQ(Events().back(), "ItemPurchaseSceneAddCoinsWithRewardedAd");
  const size_t events = Events().size();
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(Coins(), 51);
  EXPECT_EQ(shop->coinTxt->text(), "51");
  // The payment (1 + 50 = 51) adds no event here, unlike in the main menu, so the count stays as
  // it was.
  EXPECT_EQ(Events().size(), events);
}

TEST_F(ShopTest, BackClosesThePanelsThenGoesToTheLevelSelection) {
  Frames(1);
  // Nothing is owned, so this opens the alert that the first press has to close without starting a
  // load.
  shop->Select();
  PressBack();
  EXPECT_FALSE(shop->alertPanel->activeSelf());
  EXPECT_FALSE(shop->loader->gameObject().activeSelf());
  PressBack();
  EXPECT_TRUE(shop->loader->gameObject().activeSelf());
  EXPECT_EQ(shop->loader->SceneToLoad(), GameConstants::LEVEL_SELECTION_SCENE);
}

}  // namespace
}  // namespace game
