#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/screens/ItemPurchaseConstroller.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"
#include "platform/engine/Transform.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using K = MenuSceneKit;

void BuildItemPurchaseScene(engine::Scene&) {
  K::CameraAndLight({0, 1, -10}, {0, 0, 0});
  Transform& canvas = K::Canvas();
  K::Panel(canvas, "Background", {1920, 1080}, Color::Hex(0xf6e3c8), true)
      ->GetComponent<engine::Image>()
      ->SetCornerRadius(0);
  GameObject* o = K::Make("ItemPurchaseConstroller");
  auto* shop = o->AddComponent<ItemPurchaseConstroller>();
  shop->coinTxt = K::CoinBalance(canvas);
  K::Label(canvas, "Title", "Kitchen Shop", {0, 440}, {1000, 110}, 70);

  GameObject* items = K::Make("Items", &canvas);
  items->AddComponent<engine::RectTransform>();
  const Color colours[] = {Color::Hex(0xffd166), Color::Hex(0xef476f), Color::Hex(0x8d5a97),
                           Color::Hex(0x9ad1d4)};
  for (int i = 0; i < 4; ++i) {
    GameObject* display = K::Panel(items->transform(), ItemPurchaseConstroller::NameOf(i),
                                   {520, 420}, colours[i], i == 0);
    display->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 60});
    K::Panel(display->transform(), "Door", {360, 260}, Color(1, 1, 1, 0.35f), true);
  }
  shop->items = items;
  shop->forwardRect = K::Rect(canvas, "ForwardMarker", {1200, 60}, {10, 10});
  shop->backwardRect = K::Rect(canvas, "BackwardMarker", {-1200, 60}, {10, 10});
  shop->itemNameTxt = K::Label(canvas, "ItemName", "", {0, -210}, {800, 90}, 56);
  shop->priceTitle = K::Label(canvas, "PriceTitle", "Price", {-120, -300}, {240, 80});
  shop->priceTxt = K::Label(canvas, "Price", "", {120, -300}, {240, 80}, 52);

  K::ButtonTo(canvas, "BackwardButton", "<", {-480, 60}, shop, "Backward", {}, {140, 140});
  K::ButtonTo(canvas, "ForwardButton", ">", {480, 60}, shop, "Forward", {}, {140, 140});
  shop->purchaseBtn =
      &K::ButtonTo(canvas, "PurchaseButton", "Purchase", {0, -420}, shop, "Purchase")->gameObject();
  K::ButtonTo(canvas, "SelectButton", "Select", {720, -440}, shop, "Select");
  K::ButtonTo(canvas, "BackButton", "Back", {-720, -440}, shop, "Back");

  GameObject* alert = K::Panel(canvas, "AlertPanel", {1000, 500}, K::kPanel);
  shop->alertHeadingTxt = K::Label(alert->transform(), "Title", "", {0, 150}, {900, 100}, 60);
  shop->alertDescriptionTxt = K::Label(alert->transform(), "Message", "", {0, 10}, {900, 140});
  K::ButtonShowing(alert->transform(), "OkButton", "OK", {0, -170}, alert, false);
  shop->alertPanel = alert;

  shop->earnCoinPanel = K::EarnCoinPanel(canvas, shop, "AddRewardedCoin", "");
  K::ButtonShowing(canvas, "EarnCoinsButton", "+50 Coins", {700, 330}, shop->earnCoinPanel.get(),
                   true);
  shop->loadAds = K::AdWait(canvas);
  shop->loader = K::Loader(canvas);
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      alert, shop->earnCoinPanel, &shop->loadAds->gameObject(), &shop->loader->gameObject()};
}

}  // namespace game
