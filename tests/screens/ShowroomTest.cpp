/*
 * Drives VehicleSelection on a hand-built stage of four bare objects and plain UI pieces, so that
 * ratings, prices, browsing, buying and panels are checked without loading the game's scene. The
 * constructor builds and wires everything before the first frame. A test puts any coins it needs
 * into Prefs, calls Start() to run that frame, and then acts through the room's own methods.
 * Results are read back from labels, active flags, Prefs and the recorded events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/VehicleSelection.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class ShowroomTest : public testing::ScreensTest {
 protected:
  ShowroomTest() {
    engine::GameObject* ui = Make("UI");
    engine::GameObject* stage = Make("Showroom");
    // The room is handed no list of vehicles: they are the children of its stage, so they are made
    // in vehicle order and before the component is added.
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* m = Make("Vehicle" + std::to_string(i), stage);
      m->transform().SetPosition({1, 0.4f, 0});
      if (i > 0) m->SetActive(false);
      models.push_back(m);
    }
    room = stage->AddComponent<VehicleSelection>();
    room->coinTxt = MakeText("Coins", ui);
    room->priceTitle = MakeText("PriceTitle", ui);
    room->priceTxt = MakeText("Price", ui);
    for (auto* s :
         {&room->speedSlider, &room->handlingSlider, &room->brakeSlider, &room->powerSlider})
      *s = Make("Bar", ui)->AddComponent<engine::Slider>();
    room->alertPanel = Hidden("Alert", ui);
    room->alertTitleTxt = MakeText("AlertTitle", room->alertPanel.get());
    room->alertDescriptionTxt = MakeText("AlertText", room->alertPanel.get());
    room->purchasePanel = Hidden("Purchase", ui);
    room->earnCoinPanel = Hidden("EarnCoins", ui);
    room->purchaseBtn = Make("PurchaseBtn", ui);
    room->loader = MakeLoader();
    room->loadAds = MakeAdWait();
  }
  void Start() { Frames(1); }
  // Browses and lets the slide finish.
  void Go(bool forward) {
    forward ? room->Forward() : room->Backward();
    // The slide ends between 0.45 and 0.55 s, as the browsing test checks, so 0.6 s leaves the
    // room ready for the next move.
    Seconds(0.6);
  }
  std::vector<float> Bars() {
    return {room->speedSlider->value(), room->handlingSlider->value(), room->brakeSlider->value(),
            room->powerSlider->value()};
  }
  // Title, price and button are shown or hidden as one; the label's state is returned and the
  // other two are checked against it.
  bool PriceShown() {
    const bool shown = room->priceTxt->gameObject().activeSelf();
    EXPECT_EQ(room->priceTitle->gameObject().activeSelf(), shown);
    EXPECT_EQ(room->purchaseBtn->activeSelf(), shown);
    return shown;
  }
  // Requires the panel to be open, so that texts left in a closed panel cannot pass for a new
  // alert.
  std::pair<std::string, std::string> Alert() {
    EXPECT_TRUE(room->alertPanel->activeSelf());
    return {room->alertTitleTxt->text(), room->alertDescriptionTxt->text()};
  }

  VehicleSelection* room = nullptr;
  std::vector<engine::GameObject*> models;
};

TEST_F(ShowroomTest, EachVehicleShowsItsRatingsAndItsPriceUntilOwned) {
  engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, 2);
  Start();
  EXPECT_EQ(room->SelectedVehicle(), 0);  // whatever was chosen before
  EXPECT_EQ(Events().back(), "VSVehicleSelection_Start");
  // Bars are in the order speed, handling, brake, power; a null price marks the vehicle owned from
  // the start.
  const struct {
    std::vector<float> bars;
    const char* price;
  } rows[] = {{{0.5f, 0.5f, 0.4f, 0.4f}, nullptr},
              {{0.8f, 0.8f, 0.7f, 0.9f}, "$500"},
              {{0.8f, 0.8f, 0.7f, 0.9f}, "$1000"},
              {{0.7f, 0.9f, 0.9f, 1.0f}, "$1500"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) Go(true);
    EXPECT_EQ(room->SelectedVehicle(), i);
    EXPECT_EQ(Bars(), rows[i].bars);
    EXPECT_EQ(PriceShown(), rows[i].price != nullptr);
    if (rows[i].price) {
      EXPECT_EQ(room->priceTxt->text(), rows[i].price);
    }
    for (int m = 0; m < 4; ++m) EXPECT_EQ(models[m]->activeSelf(), m == i) << m;
  }
}

TEST_F(ShowroomTest, BrowsingStopsAtBothEndsAndIsLockedDuringTheSlide) {
  Start();
  room->Backward();
  EXPECT_EQ(room->SelectedVehicle(), 0);
  EXPECT_TRUE(room->CanChangeLevel());

  room->Forward();
  // The choice changes at once; the slide only brings the model in, from x 6 going forward and
  // from -6 going back, to its place at x 1.
  EXPECT_EQ(room->SelectedVehicle(), 1);
  EXPECT_FALSE(room->CanChangeLevel());
  EXPECT_FLOAT_EQ(models[1]->transform().position().x, 6);
  room->Forward();  // refused mid-slide
  room->Backward();
  EXPECT_EQ(room->SelectedVehicle(), 1);
  Seconds(0.45);
  EXPECT_FALSE(room->CanChangeLevel());
  Seconds(0.1);
  EXPECT_TRUE(room->CanChangeLevel());
  const engine::Vector3 rest = models[1]->transform().position();
  EXPECT_FLOAT_EQ(rest.x, 1);
  EXPECT_FLOAT_EQ(rest.y, 0.4f);
  EXPECT_FLOAT_EQ(rest.z, 0);

  room->Backward();
  EXPECT_FLOAT_EQ(models[0]->transform().position().x, -6);
  Seconds(0.6);
  Go(true);
  Go(true);
  Go(true);
  Go(true);  // past the last: nothing
  EXPECT_EQ(room->SelectedVehicle(), 3);
}

TEST_F(ShowroomTest, BuyingAtExactlyThePriceLeavesZeroAndOwnsTheVehicle) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 500);
  Start();
  Go(true);
  room->PurchaseVehicle();
  // 500 - 500: a price equal to the coins held is still allowed.
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(room->coinTxt->text(), "0");
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::BIKE2_PURCHASED, 0), 1);
  EXPECT_EQ(Alert(), std::make_pair(std::string("Congratulations"),
                                    std::string("You have purchased this vehicle")));
  EXPECT_FALSE(PriceShown());
  // The model stays hidden while the alert is open and comes back with CancelDialog.
  EXPECT_FALSE(models[1]->activeSelf());
  EXPECT_EQ(Events().back(), "VSVehicleSelectionScene_PurchaseVan");

  room->CancelDialog();
  EXPECT_TRUE(models[1]->activeSelf());
  EXPECT_FALSE(room->alertPanel->activeSelf());
  room->Next();
  EXPECT_EQ(Events().back(), "VSVehicleSelected_1");
  // Reading with a default of -1 tells a stored choice from a missing one.
  EXPECT_EQ(engine::Prefs::GetInt(GameConstants::SELECTED_VEHICLE, -1), 1);
  EXPECT_FALSE(room->gameObject().activeSelf());
  EXPECT_EQ(room->loader->SceneToLoad(), GameConstants::LEVEL_SELECTION_SCENE);
}

TEST_F(ShowroomTest, TooFewCoinsChangesNothing) {
  // One coin short of the 1000 that vehicle 2 costs.
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 999);
  Start();
  Go(true);
  Go(true);
  // Counted after browsing, so only an event from the refused purchase could change it.
  const size_t events = Events().size();
  room->PurchaseVehicle();
  EXPECT_EQ(Alert(),
            std::make_pair(std::string("Alert"), std::string("You don't have enough coins")));
  EXPECT_EQ(Coins(), 999);
  EXPECT_FALSE(engine::Prefs::HasKey(GameConstants::VAN1_PURCHASED));
  EXPECT_TRUE(PriceShown());
  EXPECT_EQ(Events().size(), events);
}

TEST_F(ShowroomTest, ASecondPurchasePressNeverTakesThePriceTwice) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 4000);
  Start();
  Go(true);
  Go(true);
  Go(true);
  room->PurchaseVehicle();
  // Pressed while the first purchase's alert is still open. 4000 - 1500 leaves 2500; charging
  // twice would leave 1000.
  room->PurchaseVehicle();
  EXPECT_EQ(Coins(), 2500);
  int purchases = 0;
  for (const std::string& e : Events()) purchases += e == "VSVehicleSelectionScene_PurchaseVan";
  EXPECT_EQ(purchases, 1);
  // Nor does the always-owned first motorbike cost anything.
  Go(false);
  Go(false);
  Go(false);
  room->PurchaseVehicle();
  EXPECT_EQ(Coins(), 2500);
}

TEST_F(ShowroomTest, NextOnAVehicleNotOwnedStaysWithAnAlert) {
  Start();
  Go(true);
  room->Next();
  EXPECT_EQ(Alert(), std::make_pair(std::string("Alert"),
                                    std::string("Vehicle is not available, please purchase it")));
  EXPECT_FALSE(models[1]->activeSelf());
  EXPECT_FALSE(engine::Prefs::HasKey(GameConstants::SELECTED_VEHICLE));
  EXPECT_FALSE(room->loader->gameObject().activeSelf());
  EXPECT_TRUE(room->gameObject().activeSelf());
}

TEST_F(ShowroomTest, RewardedCoinsShowTheModelAgain) {
  engine::Prefs::SetInt(GameConstants::COINS_EARNED, 5);
  Start();
  room->ShowEarnCoinPanel();
  EXPECT_FALSE(models[0]->activeSelf());
  EXPECT_TRUE(room->earnCoinPanel->activeSelf());
  room->AddRewardedCoin();
  EXPECT_FALSE(room->earnCoinPanel->activeSelf());
  // Closing the panel to watch the ad does not bring the model back; it returns when the reward
  // arrives, which also adds 50 to the 5 coins.
  EXPECT_FALSE(models[0]->activeSelf());
  EXPECT_EQ(Events().back(), "VSAddCoinsWithRewardedAd_Click");
  Facade().OnRewardAdReward.Raise();
  EXPECT_EQ(Coins(), 55);
  EXPECT_EQ(room->coinTxt->text(), "55");
  EXPECT_TRUE(models[0]->activeSelf());
  EXPECT_EQ(Events().back(), "VSAddCoinsWithRewardedAd_Success");
}

TEST_F(ShowroomTest, BackClosesAPanelThenGoesToTheMenu) {
  Start();
  Go(true);
  // The second vehicle is not owned, so this opens the alert that the first Back closes; with
  // nothing open, the second Back leaves for the menu.
  room->Next();
  PressBack();
  EXPECT_FALSE(room->alertPanel->activeSelf());
  EXPECT_TRUE(models[1]->activeSelf());
  EXPECT_FALSE(room->loader->gameObject().activeSelf());
  PressBack();
  EXPECT_EQ(room->loader->SceneToLoad(), GameConstants::MENU_SCENE);
  EXPECT_FALSE(room->gameObject().activeSelf());
}

}  // namespace
}  // namespace game
