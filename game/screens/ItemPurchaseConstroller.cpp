/*
 * Runs the shop's browsing, buying and rewarded coins. currentItem is the shared state: it picks
 * both the child of items on display and the row of the price table, and SetItem brings the screen
 * in line with it after each change. Forward and Backward move it by one and start a slide, which
 * holds canChangeItem false until it ends. Purchase takes the price from the coin balance and
 * stores ownership in Prefs under the item's name. Rewarded coins arrive later, through the ad
 * service's event, which is listened to only while this component is enabled.
 */
#include "game/screens/ItemPurchaseConstroller.h"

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
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/tween/Tween.h"

namespace game {

namespace {

// The name is both the text shown and the Prefs key of ownership, so changing it would make the
// game forget earlier purchases.
struct Row {
  const std::string* name;
  int32_t price;
};

// The row number is the item number, so the rows must stand in the same order as the children of
// items; otherwise an item would show another's name and price.
const std::array<Row, 4>& Catalogue() {
  static const std::array<Row, 4> rows = {{
      {&GameConstants::CHEESE_MACHINE, GameConstants::CHEESE_MACHINE_PRICE},
      {&GameConstants::SMALL_OVEN, GameConstants::SMALL_OVEN_PRICE},
      {&GameConstants::BIG_OVEN, GameConstants::BIG_OVEN_PRICE},
      {&GameConstants::REFRIGERATOR, GameConstants::REFRIGERATOR_PRICE},
  }};
  return rows;
}

// Null for a number outside the table. The callers turn that into an empty name, a price of 0 and
// "owned".
const Row* Find(int32_t item) {
  if (item < 0 || item >= static_cast<int32_t>(Catalogue().size())) return nullptr;
  return &Catalogue()[static_cast<size_t>(item)];
}

}  // namespace

std::string ItemPurchaseConstroller::NameOf(int32_t item) {
  const Row* row = Find(item);
  return row ? *row->name : std::string();
}

int32_t ItemPurchaseConstroller::PriceOf(int32_t item) {
  const Row* row = Find(item);
  return row ? row->price : 0;
}

// An unknown item counts as owned, so Purchase turns it away instead of selling it for 0.
bool ItemPurchaseConstroller::IsOwned(int32_t item) {
  const Row* row = Find(item);
  return !row || engine::Prefs::GetInt(*row->name, 0) != 0;
}

void ItemPurchaseConstroller::Describe(engine::TypeBuilder<ItemPurchaseConstroller>& t) {
  t.Op("Forward", &ItemPurchaseConstroller::Forward)
      .Op("Backward", &ItemPurchaseConstroller::Backward)
      .Op("Purchase", &ItemPurchaseConstroller::Purchase)
      .Op("Select", &ItemPurchaseConstroller::Select)
      .Op("Back", &ItemPurchaseConstroller::Back)
      .Op("AddRewardedCoin", &ItemPurchaseConstroller::AddRewardedCoin)
      .Op("AddEarnedCoins", &ItemPurchaseConstroller::AddEarnedCoins)
      .Field("coinTxt", &ItemPurchaseConstroller::coinTxt)
      .Field("priceTitle", &ItemPurchaseConstroller::priceTitle)
      .Field("priceTxt", &ItemPurchaseConstroller::priceTxt)
      .Field("itemNameTxt", &ItemPurchaseConstroller::itemNameTxt)
      .Field("alertPanel", &ItemPurchaseConstroller::alertPanel)
      .Field("alertHeadingTxt", &ItemPurchaseConstroller::alertHeadingTxt)
      .Field("alertDescriptionTxt", &ItemPurchaseConstroller::alertDescriptionTxt)
      .Field("purchaseBtn", &ItemPurchaseConstroller::purchaseBtn)
      .Field("earnCoinPanel", &ItemPurchaseConstroller::earnCoinPanel)
      .Field("loader", &ItemPurchaseConstroller::loader)
      .Field("items", &ItemPurchaseConstroller::items)
      .Field("forwardRect", &ItemPurchaseConstroller::forwardRect)
      .Field("backwardRect", &ItemPurchaseConstroller::backwardRect)
      .Field("loadAds", &ItemPurchaseConstroller::loadAds)
      .Field("currentItem", &ItemPurchaseConstroller::currentItem)
      .Field("canChangeItem", &ItemPurchaseConstroller::canChangeItem);
}

void ItemPurchaseConstroller::Log(const std::string& event) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("ItemPurchaseScene", event,
                                                                       -1);
}

// The service is kept so that OnDisable removes the handler from the very object it was added to.
// Each enable adds one handler and each disable takes it off, so one reward is not paid twice.
void ItemPurchaseConstroller::OnEnable() {
  facade_ = GenericSingletonClass<TavrinSDK>::Instance();
  facade_->OnRewardAdReward.Add(this, &ItemPurchaseConstroller::RewardedVideoCompele);
}

void ItemPurchaseConstroller::OnDisable() {
  if (TavrinSDK* f = facade_.get())
    f->OnRewardAdReward.Remove(this, &ItemPurchaseConstroller::RewardedVideoCompele);
}

void ItemPurchaseConstroller::Start() {
  // Both are set before SetItem, which shows whatever currentItem points at.
  currentItem = 0;
  canChangeItem = true;
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  SetItem();
  Log("ItemPurchase_Start");
  MenuMusic::Play();
}

// One press closes one layer: the ad dialog first, then the alert, then the coin panel. Only with
// none of them open does it leave the scene.
void ItemPurchaseConstroller::Update() {
  if (!MenuNavigator::BackPressed()) return;
  if (RewardAdWait* dialog = loadAds.get(); dialog && dialog->gameObject().activeSelf())
    dialog->CancelDialog();
  else if (alertPanel && alertPanel->activeSelf())
    alertPanel->SetActive(false);
  else if (earnCoinPanel && earnCoinPanel->activeSelf())
    earnCoinPanel->SetActive(false);
  else
    Back();
}

// Without items the count is 0, which keeps SetItem, Forward and PlayAnimation from reaching
// through the empty reference.
int32_t ItemPurchaseConstroller::ItemCount() const {
  return items ? items->transform().childCount() : 0;
}

int32_t ItemPurchaseConstroller::GetItemPrice() {
  return PriceOf(currentItem);
}
bool ItemPurchaseConstroller::IsItemAvailable() {
  return IsOwned(currentItem);
}
std::string ItemPurchaseConstroller::GetItemName() {
  return NameOf(currentItem);
}

void ItemPurchaseConstroller::SetItem() {
  for (int i = 0; i < ItemCount(); ++i)
    items->transform().GetChild(i)->gameObject().SetActive(i == currentItem);
  SetItemPriceAndAvailability(!IsItemAvailable(), GetItemName());
}

// A true status means the item is still for sale: price and purchase button show. For an owned
// item they are hidden and the old price text is left as it is.
void ItemPurchaseConstroller::SetItemPriceAndAvailability(bool status, std::string itemName) {
  if (priceTitle) priceTitle->gameObject().SetActive(status);
  if (priceTxt) priceTxt->gameObject().SetActive(status);
  if (purchaseBtn) purchaseBtn->SetActive(status);
  if (itemNameTxt) itemNameTxt->SetText(std::move(itemName));
  if (status && priceTxt) priceTxt->SetText("$" + std::to_string(GetItemPrice()));
}

// Browsing stops at the ends instead of wrapping: with four items, 3 + 1 >= 4 ends the call at
// item 3. A press during a slide is dropped, not queued.
void ItemPurchaseConstroller::Forward() {
  if (currentItem + 1 >= ItemCount() || !canChangeItem) return;
  ++currentItem;
  SetItem();
  PlayAnimation(true);
}

void ItemPurchaseConstroller::Backward() {
  if (currentItem <= 0 || !canChangeItem) return;
  --currentItem;
  SetItem();
  PlayAnimation(false);
}

// Slides the current item from the marker to its resting place. SetItem must have run first, so
// that the item before it is already hidden.
void ItemPurchaseConstroller::PlayAnimation(bool isForward) {
  canChangeItem = false;
  engine::RectTransform* marker = isForward ? forwardRect.get() : backwardRect.get();
  if (currentItem >= ItemCount() || !marker) {
    canChangeItem = true;
    return;
  }
  engine::GameObject& display = items->transform().GetChild(currentItem)->gameObject();
  display.SetActive(false);
  // Read before the item is moved to the marker, since this is where the slide must end. The
  // browsing lock matters here too: a second slide begun midway would take a passing position for
  // the resting one.
  const engine::Vector3 rest = display.transform().position();
  const engine::Vector3 from = marker->transform().position();
  display.SetActive(true);
  display.transform().SetPosition({from.x, from.y, 0});
  // The slide may outlast this component, so its callback holds a reference that it checks instead
  // of a bare pointer.
  engine::Ref<ItemPurchaseConstroller> self = this;
  tween::Tween slide =
      tween::Tween::Move(&display, {rest.x, rest.y, 0}, kSlideSeconds).OnComplete([self] {
        if (ItemPurchaseConstroller* s = self.get()) s->canChangeItem = true;
      });
  // A slide that could not start must not lock browsing for good.
  if (!slide) canChangeItem = true;
}

void ItemPurchaseConstroller::Purchase() {
  Log("PurchaseButtonClick");
  // Ownership is checked before any coins are spent, so a repeated press does not charge twice.
  if (IsItemAvailable()) {
    engine::Log::Info("item shop: {} is owned already; nothing bought", GetItemName());
    return;
  }
  // A refused spend returns here, before ownership is stored.
  if (!CoinBalance::Spend(GetItemPrice(), true)) {
    SetAlertPanel("Alert", "Not enough coins");
    SoundEffects::Play(Sfx::Locked);
    return;
  }
  SoundEffects::Play(Sfx::Purchase);
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
  // IsOwned takes any value but 0 as owned, so this 1 is what unlocks Select and hides the price
  // on later visits.
  engine::Prefs::SetInt(GetItemName(), 1);
  SetAlertPanel("Congratulations", "You have purchased");
  SetItemPriceAndAvailability(false, GetItemName());
  Log("Purchased_" + GetItemName());
}

// Starts play only from an owned item; for another it shows the alert and stays in the shop.
void ItemPurchaseConstroller::Select() {
  Log("SelectButtonClick");
  if (IsItemAvailable()) {
    if (loader) loader->Load(GameConstants::GAME_SCENE, false, 0, nullptr);
  } else {
    SetAlertPanel("Alert", "Item not available, need to purchase it");
  }
}

void ItemPurchaseConstroller::Back() {
  if (!loader) return;
  loader->gameObject().SetActive(false);
  loader->Load(GameConstants::LEVEL_SELECTION_SCENE, false, 0, nullptr);
}

// Only asks for the ad and shows the waiting dialog; no coins are added here. They come when the
// service raises OnRewardAdReward, which leads to RewardedVideoCompele.
void ItemPurchaseConstroller::AddRewardedCoin() {
  Log("AddCoinsWithRewardedAd");
  if (earnCoinPanel) earnCoinPanel->SetActive(false);
  GenericSingletonClass<TavrinSDK>::Instance()->LoadRewardedAd();
  if (loadAds) loadAds->ShowAdDialog();
}

void ItemPurchaseConstroller::RewardedVideoCompele() {
  AddEarnedCoins(kRewardCoins);
}

void ItemPurchaseConstroller::AddEarnedCoins(int32_t coins) {
  CoinBalance::Add(coins);
  // The label is filled from the stored balance, not by adding to the number shown, so it also
  // picks up changes made elsewhere.
  if (coinTxt) coinTxt->SetText(std::to_string(CoinBalance::Read()));
}

void ItemPurchaseConstroller::SetAlertPanel(std::string title, std::string message) {
  if (alertPanel) alertPanel->SetActive(true);
  if (alertHeadingTxt) alertHeadingTxt->SetText(std::move(title));
  if (alertDescriptionTxt) alertDescriptionTxt->SetText(std::move(message));
}

}  // namespace game
