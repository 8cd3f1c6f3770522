/*
 * Runs the showroom on one index, selectedVehicle, which picks both the catalogue row and the
 * child object used as the model. Browsing changes the index, refreshes price and ratings, and
 * locks further browsing until the slide ends. Opening a panel hides the model, and CancelDialog
 * or earned coins bring it back. Ownership lives in Prefs and coins in CoinBalance, so the screen
 * reads both again after a change. Rewarded coins arrive through the facade's event, heard from
 * OnEnable to OnDisable.
 */
#include "game/screens/VehicleSelection.h"

#include <array>

#include "game/progress/CoinBalance.h"
#include "game/progress/GameConstants.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuMusic.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/services/FirebaseManager.h"
#include "game/services/TavrinSDK.h"
#include "game/world/SoundEffects.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {

// ownedKey points at the constant instead of copying it, so the string must outlive the table.
struct Row {
  int32_t price;
  const std::string* ownedKey;  // null: always owned
  VehicleSelection::Ratings ratings;
};

// The row order is the vehicle index, shared with kVehiclePrefabs, the order of the child models
// and the number stored by Next. A new vehicle goes in at the same place in each, and moving a row
// would change what a stored selection means.
const std::array<Row, 4>& Catalogue() {
  static const std::array<Row, 4> rows = {{
      {0, nullptr, {0.5f, 0.5f, 0.4f, 0.4f}},
      {GameConstants::BIKE2_PRICE, &GameConstants::BIKE2_PURCHASED, {0.8f, 0.8f, 0.7f, 0.9f}},
      {GameConstants::VAN1_PRICE, &GameConstants::VAN1_PURCHASED, {0.8f, 0.8f, 0.7f, 0.9f}},
      {GameConstants::VAN2_PRICE, &GameConstants::VAN2_PURCHASED, {0.7f, 0.9f, 0.9f, 1.0f}},
  }};
  return rows;
}

// Checks the range before the cast to size_t, where a negative index would turn into a huge one.
// The table is static, so the returned pointer stays valid.
const Row* Find(int32_t vehicle) {
  if (vehicle < 0 || vehicle >= static_cast<int32_t>(Catalogue().size())) return nullptr;
  return &Catalogue()[static_cast<size_t>(vehicle)];
}

// Only Next reports a vehicle index as the value; the other events pass -1.
void LogEvent(const std::string& event, int32_t value) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("VS", event, value);
}

}  // namespace

int32_t VehicleSelection::PriceOf(int32_t vehicle) {
  const Row* row = Find(vehicle);
  return row ? row->price : 0;
}

// A key that was never written reads as 0, so a priced vehicle starts out not owned.
bool VehicleSelection::IsOwned(int32_t vehicle) {
  const Row* row = Find(vehicle);
  return !row || !row->ownedKey || engine::Prefs::GetInt(*row->ownedKey, 0) != 0;
}

VehicleSelection::Ratings VehicleSelection::RatingsOf(int32_t vehicle) {
  const Row* row = Find(vehicle);
  return row ? row->ratings : Ratings{};
}

void VehicleSelection::Describe(engine::TypeBuilder<VehicleSelection>& t) {
  t.Op("Forward", &VehicleSelection::Forward)
      .Op("Backward", &VehicleSelection::Backward)
      .Op("PurchaseVehicle", &VehicleSelection::PurchaseVehicle)
      .Op("Next", &VehicleSelection::Next)
      .Op("Back", &VehicleSelection::Back)
      .Op("ShowEarnCoinPanel", &VehicleSelection::ShowEarnCoinPanel)
      .Op("AddRewardedCoin", &VehicleSelection::AddRewardedCoin)
      .Op("AddEarnedCoins", &VehicleSelection::AddEarnedCoins)
      .Op("CancelDialog", &VehicleSelection::CancelDialog)
      .Field("coinTxt", &VehicleSelection::coinTxt)
      .Field("priceTitle", &VehicleSelection::priceTitle)
      .Field("priceTxt", &VehicleSelection::priceTxt)
      .Field("speedSlider", &VehicleSelection::speedSlider)
      .Field("handlingSlider", &VehicleSelection::handlingSlider)
      .Field("brakeSlider", &VehicleSelection::brakeSlider)
      .Field("powerSlider", &VehicleSelection::powerSlider)
      .Field("alertPanel", &VehicleSelection::alertPanel)
      .Field("alertTitleTxt", &VehicleSelection::alertTitleTxt)
      .Field("alertDescriptionTxt", &VehicleSelection::alertDescriptionTxt)
      .Field("purchasePanel", &VehicleSelection::purchasePanel)
      .Field("purchaseDescriptionTxt", &VehicleSelection::purchaseDescriptionTxt)
      .Field("earnCoinPanel", &VehicleSelection::earnCoinPanel)
      .Field("purchaseBtn", &VehicleSelection::purchaseBtn)
      .Field("loader", &VehicleSelection::loader)
      .Field("loadAds", &VehicleSelection::loadAds)
      .Field("selectedVehicle", &VehicleSelection::selectedVehicle)
      .Getter("backwardPosition.x", [](const VehicleSelection& v) { return v.backwardPosition.x; })
      .Getter("forwardPosition.x", [](const VehicleSelection& v) { return v.forwardPosition.x; })
      .Getter("targetPosition.x", [](const VehicleSelection& v) { return v.targetPosition.x; })
      .Field("canChangeLevel", &VehicleSelection::canChangeLevel);
}

void VehicleSelection::OnEnable() {
  facade_ = GenericSingletonClass<TavrinSDK>::Instance();
  facade_->OnRewardAdReward.Add(this, &VehicleSelection::RewardedVideoCompele);
}

// Uses the reference kept by OnEnable and skips the removal if the facade no longer exists.
void VehicleSelection::OnDisable() {
  if (TavrinSDK* f = facade_.get())
    f->OnRewardAdReward.Remove(this, &VehicleSelection::RewardedVideoCompele);
}

// Opens on vehicle 0, whatever selection was stored earlier. The index is set before ShowModel and
// SetVehicle because both work on it.
void VehicleSelection::Start() {
  backwardPosition = {-6, 0.4f, 0};
  forwardPosition = {6, 0.4f, 0};
  targetPosition = {1, 0.4f, 0};
  canChangeLevel = true;
  selectedVehicle = 0;
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  ShowModel(true);
  SetVehicle();
  LogEvent("VehicleSelection_Start", -1);
  MenuMusic::Play();
}

// Turns the shown model, a full circle in 18 seconds at 20 degrees per second. One back press then
// does one thing: it closes the ad wait dialog, or else an open panel, or else leaves the screen.
void VehicleSelection::Update() {
  if (engine::GameObject* model = Model(selectedVehicle); model && model->activeSelf())
    model->transform().Rotate(
        {0, kTurnDegreesPerSecond * static_cast<float>(engine::Time::deltaTime()), 0});
  if (!MenuNavigator::BackPressed()) return;
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf()) {
    dialog->CancelDialog();
    // Hiding the wait dialog does not bring the model back; this call does.
    CancelDialog();
    return;
  }
  for (auto* panel : {alertPanel.get(), purchasePanel.get(), earnCoinPanel.get()})
    if (panel && panel->activeSelf()) {
      CancelDialog();
      return;
    }
  Back();
}

// Each child of this object counts as a vehicle, so a child added for another purpose could be
// browsed to. A fifth one would have no catalogue row and would show as owned with zero ratings.
int32_t VehicleSelection::ModelCount() const {
  return transform().childCount();
}

engine::GameObject* VehicleSelection::Model(int32_t index) const {
  if (index < 0 || index >= ModelCount()) return nullptr;
  return &transform().GetChild(index)->gameObject();
}

// Acts on the current selection, so browsing must hide the old model before it changes the index.
void VehicleSelection::ShowModel(bool shown) {
  if (engine::GameObject* model = Model(selectedVehicle)) model->SetActive(shown);
}

bool VehicleSelection::IsVehicleAvailable() {
  return IsOwned(selectedVehicle);
}
int32_t VehicleSelection::GetVehiclePrice() {
  return PriceOf(selectedVehicle);
}

void VehicleSelection::SetVehicle() {
  SetVehiclePrice();
  const Ratings r = RatingsOf(selectedVehicle);
  if (speedSlider) speedSlider->SetValue(r.speed);
  if (handlingSlider) handlingSlider->SetValue(r.handling);
  if (brakeSlider) brakeSlider->SetValue(r.brake);
  if (powerSlider) powerSlider->SetValue(r.power);
}

// Reads ownership anew each time, so calling it after a purchase is enough to take the price and
// the button away.
void VehicleSelection::SetVehiclePrice() {
  const bool owned = IsVehicleAvailable();
  if (priceTitle) priceTitle->gameObject().SetActive(!owned);
  if (priceTxt) priceTxt->gameObject().SetActive(!owned);
  if (purchaseBtn) purchaseBtn->SetActive(!owned);
  if (!owned && priceTxt) priceTxt->SetText("$" + std::to_string(GetVehiclePrice()));
}

// Only records ownership and takes no coins; the caller must have spent them first. A vehicle
// without a key writes nothing.
void VehicleSelection::Purchase() {
  const Row* row = Find(selectedVehicle);
  if (row && row->ownedKey) engine::Prefs::SetInt(*row->ownedKey, 1);
}

// Browsing stops at the ends and does not wrap: with four models, index 3 gives 3 + 1 >= 4 and the
// call returns. Taps during a slide are dropped, not queued.
void VehicleSelection::Forward() {
  if (selectedVehicle + 1 >= ModelCount() || !canChangeLevel) return;
  ShowModel(false);
  ++selectedVehicle;
  SetVehicle();
  PlayAnimation(true);
}

void VehicleSelection::Backward() {
  if (selectedVehicle <= 0 || !canChangeLevel) return;
  ShowModel(false);
  --selectedVehicle;
  SetVehicle();
  PlayAnimation(false);
}

// A vehicle reached by Forward slides from x 6 to 1, one reached by Backward from -6 to 1, both in
// half a second. The flag cleared here is what makes Forward and Backward ignore taps meanwhile.
void VehicleSelection::PlayAnimation(bool isForward) {
  canChangeLevel = false;
  engine::GameObject* model = Model(selectedVehicle);
  if (!model) {
    canChangeLevel = true;
    return;
  }
  model->SetActive(false);
  model->SetActive(true);
  model->transform().SetPosition(isForward ? forwardPosition : backwardPosition);
  // The slide may finish after this screen is gone, so the callback holds a Ref and checks it
  // instead of capturing a bare this.
  engine::Ref<VehicleSelection> self = this;
  tween::Tween slide = tween::Tween::Move(model, targetPosition, kSlideSeconds).OnComplete([self] {
    if (VehicleSelection* s = self.get()) s->canChangeLevel = true;
  });
  // A slide that could not start must not lock browsing for good.
  if (!slide) canChangeLevel = true;
}

void VehicleSelection::PurchaseVehicle() {
  if (IsVehicleAvailable()) {
    engine::Log::Info("showroom: vehicle {} is owned already; nothing bought", selectedVehicle);
    return;
  }
  // Both outcomes below end with the alert panel up, so the model is hidden for either and returns
  // with CancelDialog.
  ShowModel(false);
  // Coins are taken before ownership is written, so a refused payment leaves the vehicle unowned
  // and the price on show.
  if (!CoinBalance::Spend(GetVehiclePrice(), false)) {
    SetAlertPanel("Alert", "You don't have enough coins");
    SoundEffects::Play(Sfx::Locked);
    return;
  }
  Purchase();
  SoundEffects::Play(Sfx::Purchase);
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  SetAlertPanel("Congratulations", "You have purchased this vehicle");
  SetVehiclePrice();
  LogEvent("VehicleSelectionScene_PurchaseVan", -1);
}

// An unowned vehicle can be looked at but not taken further, so the stored selection is written
// only for an owned one.
void VehicleSelection::Next() {
  if (!IsVehicleAvailable()) {
    ShowModel(false);
    SetAlertPanel("Alert", "Vehicle is not available, please purchase it");
    return;
  }
  LogEvent("VehicleSelected_", selectedVehicle);
  // The models are children of this object and disappear with it. The selection is stored before
  // the load begins, so the next scene can read it.
  gameObject().SetActive(false);
  engine::Prefs::SetInt(GameConstants::SELECTED_VEHICLE, selectedVehicle);
  if (loader) loader->Load(GameConstants::LEVEL_SELECTION_SCENE, false, 0, nullptr);
}

// Leaves without storing the selection, so browsing alone changes nothing that is kept.
void VehicleSelection::Back() {
  gameObject().SetActive(false);
  if (loader) loader->Load(GameConstants::MENU_SCENE, false, 0, nullptr);
}

void VehicleSelection::ShowEarnCoinPanel() {
  ShowModel(false);
  if (earnCoinPanel) earnCoinPanel->SetActive(true);
}

// The request goes out before the dialog opens, because the dialog's countdown is the time the ad
// has to load: five one-second steps, then a single check. The model stays hidden throughout.
void VehicleSelection::AddRewardedCoin() {
  LogEvent("AddCoinsWithRewardedAd_Click", -1);
  if (earnCoinPanel) earnCoinPanel->SetActive(false);
  GenericSingletonClass<TavrinSDK>::Instance()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

// Coins are paid here, on the facade's reward event, and not when the ad is requested or shown. A
// balance of 120 becomes 170.
void VehicleSelection::RewardedVideoCompele() {
  AddEarnedCoins(kRewardCoins);
  LogEvent("AddCoinsWithRewardedAd_Success", -1);
}

// The text is read back from CoinBalance instead of being added up here, so it shows the stored
// balance.
void VehicleSelection::AddEarnedCoins(int32_t coins) {
  ShowModel(true);
  CoinBalance::Add(coins);
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
}

// Closes all three panels whichever is open, but not the ad wait dialog, which has its own
// CancelDialog.
void VehicleSelection::CancelDialog() {
  if (alertPanel) alertPanel->SetActive(false);
  if (purchasePanel) purchasePanel->SetActive(false);
  if (earnCoinPanel) earnCoinPanel->SetActive(false);
  ShowModel(true);
}

// One panel serves refusals and congratulations alike, so both texts are set each time. It does
// not hide the model; callers do that first.
void VehicleSelection::SetAlertPanel(std::string title, std::string message) {
  if (alertPanel) alertPanel->SetActive(true);
  if (alertTitleTxt) alertTitleTxt->SetText(std::move(title));
  if (alertDescriptionTxt) alertDescriptionTxt->SetText(std::move(message));
}

}  // namespace game
