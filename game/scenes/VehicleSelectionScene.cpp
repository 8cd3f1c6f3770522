#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/VehicleSelection.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "platform/engine/Transform.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using K = MenuSceneKit;

void Part(Transform& parent, const char* name, engine::Mesh::Primitive shape, Vector3 at,
          Vector3 size, Color color, Vector3 angles = {0, 0, 0}) {
  GameObject* go = K::Make(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalEulerAngles(angles);
  go->transform().SetLocalScale(size);
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Shared(shape);
  renderer->SetSharedMaterial(std::make_shared<engine::Material>(name, color));
}

// A low-poly motorbike or van, resting on the stage.
void Model(Transform& stage, const char* name, bool van, Color body, bool shown) {
  GameObject* m = K::Make(name, &stage, shown);
  m->transform().SetPosition({1, 0.4f, 0});
  m->transform().SetEulerAngles({0, 30, 0});
  using P = engine::Mesh::Primitive;
  const Color tyre = Color::Hex(0x2b2b2b);
  if (van) {
    Part(m->transform(), "Body", P::Box, {0, 0.8f, 0}, {1.6f, 1.4f, 3.2f}, body);
    Part(m->transform(), "Windscreen", P::Box, {0, 1.1f, 1.61f}, {1.4f, 0.6f, 0.05f},
         Color::Hex(0x9ad1d4));
    for (float z : {-1.1f, 1.1f})
      for (float x : {-0.8f, 0.8f})
        Part(m->transform(), "Wheel", P::Cylinder, {x, 0.1f, z}, {0.45f, 0.25f, 0.45f}, tyre,
             {0, 0, 90});
  } else {
    Part(m->transform(), "Frame", P::Box, {0, 0.45f, 0}, {0.35f, 0.35f, 1.4f}, body);
    Part(m->transform(), "Seat", P::Box, {0, 0.7f, -0.2f}, {0.3f, 0.12f, 0.6f}, tyre);
    Part(m->transform(), "FoodBox", P::Box, {0, 0.85f, -0.55f}, {0.6f, 0.5f, 0.5f},
         Color::Hex(0xf4a259));
    for (float z : {-0.6f, 0.6f})
      Part(m->transform(), "Wheel", P::Cylinder, {0, 0.05f, z}, {0.5f, 0.15f, 0.5f}, tyre,
           {0, 0, 90});
  }
}

engine::Slider* Bar(Transform& canvas, const char* caption, float y) {
  K::Label(canvas, std::string(caption) + "Label", caption, {-720, y}, {260, 70}, 40);
  engine::RectTransform* bar = K::Rect(canvas, std::string(caption) + "Bar", {-430, y}, {320, 30});
  bar->gameObject().AddComponent<engine::Image>()->SetColor(Color::Hex(0xe0c9a6));
  engine::RectTransform* fill = K::Rect(bar->transform(), "Fill", {0, 0}, {0, 0});
  fill->gameObject().AddComponent<engine::Image>()->SetColor(Color::Hex(0x81b29a));
  auto* slider = bar->gameObject().AddComponent<engine::Slider>();
  slider->SetFillRect(fill);
  slider->SetInteractable(false);
  return slider;
}

}  // namespace

void BuildVehicleSelectionScene(engine::Scene&) {
  K::CameraAndLight({0.6f, 1.7f, -5}, {12, 0, 0});
  GameObject* stage = K::Make("Showroom");
  Model(stage->transform(), "Motorbike1", false, Color::Hex(0xe63946), true);
  Model(stage->transform(), "Motorbike2", false, Color::Hex(0x457b9d), false);
  Model(stage->transform(), "Van1", true, Color::Hex(0xf1faee), false);
  Model(stage->transform(), "Van2", true, Color::Hex(0xffb703), false);
  auto* room = stage->AddComponent<VehicleSelection>();

  Transform& canvas = K::Canvas();
  room->coinTxt = K::CoinBalance(canvas);
  K::Label(canvas, "Title", "Choose your vehicle", {0, 460}, {1000, 110}, 64);
  room->speedSlider = Bar(canvas, "Speed", 200);
  room->handlingSlider = Bar(canvas, "Handling", 110);
  room->brakeSlider = Bar(canvas, "Brake", 20);
  room->powerSlider = Bar(canvas, "Power", -70);
  room->priceTitle = K::Label(canvas, "PriceTitle", "Price", {600, 200}, {300, 80});
  room->priceTxt = K::Label(canvas, "Price", "", {600, 110}, {300, 90}, 56);

  K::ButtonTo(canvas, "BackwardButton", "<", {-250, -300}, room, "Backward", {}, {140, 140});
  K::ButtonTo(canvas, "ForwardButton", ">", {250, -300}, room, "Forward", {}, {140, 140});
  K::ButtonTo(canvas, "BackButton", "Back", {-720, -440}, room, "Back");
  K::ButtonTo(canvas, "NextButton", "Next", {720, -440}, room, "Next");
  K::ButtonTo(canvas, "EarnCoinsButton", "+50 Coins", {700, 330}, room, "ShowEarnCoinPanel");

  GameObject* alert = K::Panel(canvas, "AlertPanel", {1000, 500}, K::kPanel);
  room->alertTitleTxt = K::Label(alert->transform(), "Title", "", {0, 150}, {900, 100}, 60);
  room->alertDescriptionTxt = K::Label(alert->transform(), "Message", "", {0, 10}, {900, 140});
  K::ButtonTo(alert->transform(), "OkButton", "OK", {0, -170}, room, "CancelDialog");
  room->alertPanel = alert;

  // The purchase button asks first; the panel's yes buys.
  GameObject* confirm = K::Panel(canvas, "PurchasePanel", {1000, 500}, K::kPanel);
  room->purchaseDescriptionTxt =
      K::Label(confirm->transform(), "Message", "Buy this vehicle?", {0, 100}, {900, 140}, 52);
  engine::Button* yes =
      K::ButtonTo(confirm->transform(), "YesButton", "Buy", {-200, -150}, room, "PurchaseVehicle");
  engine::Ref<GameObject> confirmRef = confirm;
  yes->onClick.Add(confirm, "close", [confirmRef] {
    if (confirmRef) confirmRef->SetActive(false);
  });
  K::ButtonTo(confirm->transform(), "NoButton", "Cancel", {200, -150}, room, "CancelDialog");
  room->purchasePanel = confirm;
  engine::Button* purchase =
      K::ButtonShowing(canvas, "PurchaseButton", "Purchase", {600, -20}, confirm, true);
  room->purchaseBtn = &purchase->gameObject();

  room->earnCoinPanel = K::EarnCoinPanel(canvas, room, "AddRewardedCoin", "CancelDialog");
  room->loadAds = K::AdWait(canvas);
  room->loader = K::Loader(canvas);
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      alert, confirm, room->earnCoinPanel, &room->loadAds->gameObject(),
      &room->loader->gameObject()};
}

}  // namespace game
