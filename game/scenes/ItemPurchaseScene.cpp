/*
 * Builds the kitchen shop screen: a masked view of machine cards painted from flat shapes, the
 * name and price below, the buttons, and the dialogs on top. One shop component is made before the
 * controls; the builder then stores what it creates in that component's fields and binds buttons
 * to its operations by name. Later children of the canvas draw over earlier ones, so the order of
 * the calls is part of the layout.
 */
#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/screens/ItemPurchaseConstroller.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using K = MenuSceneKit;

namespace {

// Places one flat patch on a card, measured from the card's middle. Later patches cover earlier
// ones, so callers go from back to front. A radius of half the side makes a disc, as with the 36
// by 36 knob and its radius of 18.
void Shape(Transform& parent, const char* name, engine::Vector2 at, engine::Vector2 size,
           Color color, float radius = 12) {
  auto* image = K::Rect(parent, name, at, size)->gameObject().AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetCornerRadius(radius);
}

// A flat picture of each machine, by item index, on its card.
void Appliance(Transform& card, int item) {
  const Color glass = Color::Hex(0x3b2a20), glow = Color::Hex(0xf29a38);
  const Color cream = Color::Hex(0xfff8ec);
  // The caller takes the card's name from the same index, so the cases must follow the order of
  // NameOf. Anything but 0, 1 or 2 lands in the default, so a fifth item would show a refrigerator
  // until it gets a case.
  switch (item) {
    case 0: {  // the cheese machine: a hopper over a dispenser and a slice on its tray
      const Color body = Color::Hex(0xffd166);
      Shape(card, "Hopper", {0, 140}, {240, 80}, Color::Hex(0xf6b93b));
      Shape(card, "Body", {0, -10}, {320, 240}, body, 24);
      Shape(card, "Slot", {0, 50}, {180, 44}, glass, 10);
      Shape(card, "Slice", {0, -50}, {130, 60}, Color::Hex(0xffe9a8), 8);
      for (engine::Vector2 at : {engine::Vector2{-40, -60}, {5, -38}, {40, -62}})
        Shape(card, "Hole", at, {18, 18}, Color::Hex(0xf6c944), 9);
      Shape(card, "Tray", {0, -95}, {240, 20}, Color::Hex(0x8d6e63), 6);
      for (float x : {-120.f, 120.f})
        Shape(card, "Knob", {x, 60}, {36, 36}, Color::Hex(0xe8553d), 18);
      break;
    }
    case 1: {  // the small oven: one glowing window, a handle, knobs at the side
      Shape(card, "Body", {0, 0}, {400, 280}, Color::Hex(0xef476f), 24);
      Shape(card, "Handle", {-50, 100}, {240, 18}, cream, 9);
      Shape(card, "Window", {-50, -20}, {260, 170}, glass, 16);
      // Smaller than the window by 25 on each side, so the dark glass stays visible as a frame
      // round the glow.
      Shape(card, "Light", {-50, -20}, {210, 120}, glow, 12);
      for (float y : {70.f, 0.f, -70.f}) Shape(card, "Knob", {140, y}, {44, 44}, cream, 22);
      break;
    }
    case 2: {  // the big oven: two windows, each with its handle, knobs along the top
      Shape(card, "Body", {0, -10}, {360, 370}, Color::Hex(0x8d5a97), 24);
      for (float x : {-90.f, -30.f, 30.f, 90.f}) Shape(card, "Knob", {x, 140}, {34, 34}, cream, 17);
      // y is the reference height of one door: 40 puts the handle at 95 and the window from -10 to
      // 80, and -110 repeats that 150 lower, still above the body's lower edge at -195.
      for (float y : {40.f, -110.f}) {
        Shape(card, "Handle", {0, y + 55}, {220, 14}, cream, 7);
        Shape(card, "Window", {0, y - 5}, {260, 90}, glass, 14);
        Shape(card, "Light", {0, y - 5}, {220, 60}, glow, 10);
      }
      break;
    }
    default: {  // the refrigerator: a freezer door over the main one, long handles
      const Color body = Color::Hex(0x9ad1d4), handle = Color::Hex(0x5f8f92);
      Shape(card, "Body", {0, 0}, {250, 380}, body, 28);
      Shape(card, "Split", {0, 70}, {250, 8}, handle, 0);
      Shape(card, "FreezerHandle", {90, 125}, {16, 70}, handle, 8);
      Shape(card, "DoorHandle", {90, -10}, {16, 120}, handle, 8);
      Shape(card, "Magnet", {-60, -80}, {40, 40}, Color::Hex(0xe8553d), 20);
      Shape(card, "Note", {-55, -130}, {70, 50}, cream, 6);
      break;
    }
  }
}

}  // namespace

void BuildItemPurchaseScene(engine::Scene&) {
  K::CameraAndLight({0, 1, -10}, {0, 0, 0});
  Transform& canvas = K::Canvas();
  K::Backdrop(canvas, "Background", Color::Hex(0xf6e3c8), true);
  GameObject* o = K::Make("ItemPurchaseConstroller");
  auto* shop = o->AddComponent<ItemPurchaseConstroller>();
  shop->coinTxt = K::CoinBalance(canvas);
  K::Heading(canvas, "Title", "Kitchen Shop", {0, 440}, {1000, 110}, 70);

  GameObject* items = K::Make("Items", &canvas);
  // The cards slide in from off screen: seen only between the two arrows, never over them.
  items->AddComponent<engine::RectTransform>()->SetSizeDelta({800, 760});
  // Clips at 400 either side of the middle. The arrows are 140 wide and centred at 480, so they
  // begin at 410, just clear of the view.
  items->AddComponent<engine::RectMask>();
  for (int i = 0; i < 4; ++i) {
    GameObject* display = K::Panel(items->transform(), ItemPurchaseConstroller::NameOf(i),
                                   {520, 420}, K::kPanel, i == 0);
    display->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 60});
    Appliance(display->transform(), i);
  }
  shop->items = items;
  // Both markers share the cards' height of 60. A card 520 wide centred at 1200 begins at 940, far
  // outside the mask's edge at 400, so nothing of it shows there.
  shop->forwardRect = K::Rect(canvas, "ForwardMarker", {1200, 60}, {10, 10});
  shop->backwardRect = K::Rect(canvas, "BackwardMarker", {-1200, 60}, {10, 10});
  shop->itemNameTxt = K::Label(canvas, "ItemName", "", {0, -210}, {800, 90}, 56);
  shop->priceTitle = K::Label(canvas, "PriceTitle", "Price", {-120, -300}, {240, 80});
  shop->priceTxt = K::Label(canvas, "Price", "", {150, -300}, {240, 80}, 52);
  K::PriceTag(*shop->priceTxt);

  // Operations are named by text, so the compiler does not notice when one is renamed in the shop
  // component; the strings here have to change with it.
  K::WithIcon(
      *K::ButtonTo(canvas, "BackwardButton", "", {-480, 60}, shop, "Backward", {}, {140, 140}),
      icons::kPrevious);
  K::WithIcon(*K::ButtonTo(canvas, "ForwardButton", "", {480, 60}, shop, "Forward", {}, {140, 140}),
              icons::kNext);
  engine::Button* buy =
      K::ButtonTo(canvas, "PurchaseButton", "Purchase", {0, -440}, shop, "Purchase");
  K::WithIcon(*buy, icons::kCart);
  shop->purchaseBtn = &buy->gameObject();
  K::WithIcon(*K::ButtonTo(canvas, "SelectButton", "Select", {720, -440}, shop, "Select"),
              icons::kTick);
  K::WithIcon(*K::ButtonTo(canvas, "BackButton", "Back", {-720, -440}, shop, "Back"), icons::kBack);
  // Has no action yet: its click is bound further down, once the panel it opens exists.
  engine::Button* earn = K::PlainButton(canvas, "EarnCoinsButton", "+50 Coins", {700, 330});
  K::WithIcon(*earn, icons::kVideo);

  // The dialogs after the buttons, so that they cover them.
  GameObject* alert = K::Dialog(canvas, "AlertPanel", {1000, 500});
  shop->alertHeadingTxt = K::Heading(alert->transform(), "Title", "", {0, 150}, {900, 100}, 60);
  shop->alertDescriptionTxt = K::Label(alert->transform(), "Message", "", {0, 10}, {900, 140});
  K::ButtonShowing(alert->transform(), "OkButton", "OK", {0, -170}, alert, false);
  shop->alertPanel = alert;

  shop->earnCoinPanel = K::EarnCoinPanel(canvas, shop, "AddRewardedCoin", "");
  K::ShowOnClick(*earn, shop->earnCoinPanel.get(), true);
  shop->loadAds = K::AdWait(canvas);
  shop->loader = K::Loader(canvas);
  // Comes last because the list needs the overlays to exist already. A dialog added to this scene
  // has to be entered here too for the navigator to know of it.
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      alert, shop->earnCoinPanel, &shop->loadAds->gameObject(), &shop->loader->gameObject()};
}

}  // namespace game
