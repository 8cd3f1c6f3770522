#pragma once
// The kitchen item shop: the four machines, one at a time, with the name and, until owned, the
// price and a purchase button; browsing slides the next display in from a marker at the side.
// Select returns to the play scene once the machine on display is owned; back goes to the level
// selection.

#include <cstdint>
#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class LevelLoader;
class RewardAdWait;
class TavrinSDK;

class ItemPurchaseConstroller : public engine::Behaviour {
  KC_TYPE(ItemPurchaseConstroller)

 public:
  static constexpr int32_t kRewardCoins = 50;
  static constexpr float kSlideSeconds = 0.5f;

  // The catalogue by machine index; an index outside it has the empty name, price 0 and is owned.
  static std::string NameOf(int32_t item);
  static int32_t PriceOf(int32_t item);
  static bool IsOwned(int32_t item);

  engine::Ref<engine::Text> coinTxt;
  engine::Ref<engine::Text> priceTitle;
  engine::Ref<engine::Text> priceTxt;
  engine::Ref<engine::Text> itemNameTxt;
  engine::Ref<engine::GameObject> alertPanel;
  engine::Ref<engine::Text> alertHeadingTxt;
  engine::Ref<engine::Text> alertDescriptionTxt;
  engine::Ref<engine::GameObject> purchaseBtn;
  engine::Ref<engine::GameObject> earnCoinPanel;
  engine::Ref<LevelLoader> loader;
  engine::Ref<engine::GameObject> items;
  engine::Ref<engine::RectTransform> forwardRect;
  engine::Ref<engine::RectTransform> backwardRect;
  engine::Ref<RewardAdWait> loadAds;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void Forward();
  void Backward();
  // A machine already owned is not bought again: no charge, no write, no purchase event.
  void Purchase();
  void Select();
  void Back();
  void AddRewardedCoin();
  void AddEarnedCoins(int32_t coins);

  int32_t CurrentItem() const { return currentItem; }
  bool CanChangeItem() const { return canChangeItem; }

  static void Describe(engine::TypeBuilder<ItemPurchaseConstroller>& t);

 private:
  void SetItem();
  void SetItemPriceAndAvailability(bool status, std::string itemName);
  void PlayAnimation(bool isForward);
  int32_t GetItemPrice();
  bool IsItemAvailable();
  std::string GetItemName();
  void SetAlertPanel(std::string title, std::string message);
  void RewardedVideoCompele();
  int32_t ItemCount() const;
  void Log(const std::string& event);

  int32_t currentItem = 0;
  bool canChangeItem = true;

  engine::Ref<TavrinSDK> facade_;
};

}  // namespace game
