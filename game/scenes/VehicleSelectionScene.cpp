#include <cmath>
#include <memory>
#include <string>

#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/VehicleSelection.h"
#include "game/world/DishTextures.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using K = MenuSceneKit;

// About how long a vehicle on the stand looks, in world units.
constexpr float kShownLength = 4;

// The play scene's own vehicles, in the catalogue's order. Their bodies are kinematic and frozen,
// so sliding in and turning only ever move them by hand. A vehicle that cannot be read leaves
// its place empty, so the others keep their prices and the stored choice its meaning.
void Vehicles(Transform& stage) {
  const auto& files = VehicleSelection::kVehiclePrefabs;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string error;
    std::shared_ptr<const engine::Prefab> prefab = engine::Prefab::Load(files[i], &error);
    GameObject* model = nullptr;
    if (prefab) {
      model = prefab->Instantiate(&stage);
      // Nearer one size, so the bikes are not lost on the stand nor the vans off it, and still
      // the bigger the longer.
      if (const auto& box = prefab->root().collider; box && box->size.z > 0) {
        const float scale = std::sqrt(kShownLength / box->size.z);
        model->transform().SetLocalScale({scale, scale, scale});
      }
      if (auto* body = model->GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(true);
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
      }
    } else {
      engine::Log::Error("showroom: {}; its place on the stand stays empty", error);
      model = K::Make(std::string(files[i]), &stage);
    }
    model->SetActive(i == 0);
    model->transform().SetPosition({1, 0.4f, 0});
    model->transform().SetEulerAngles({0, 30, 0});
  }
}

// A low turntable whose top is where the vehicles stand.
void Stand() {
  GameObject* stand = K::Make("Stand");
  stand->transform().SetPosition({1, 0.2f, 0});
  stand->transform().SetLocalScale({5, 0.2f, 5});
  auto* renderer = stand->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Shared(engine::Mesh::Primitive::Cylinder);
  renderer->SetSharedMaterial(std::make_shared<engine::Material>("Stand", Color::Hex(0xf4a259)));
}

engine::Slider* Bar(Transform& canvas, const char* caption, float y) {
  K::Label(canvas, std::string(caption) + "Label", caption, {-760, y}, {260, 70}, 40);
  engine::RectTransform* bar = K::Rect(canvas, std::string(caption) + "Bar", {-490, y}, {300, 30});
  bar->gameObject().AddComponent<engine::Image>()->SetColor(Color::Hex(0xe0c9a6));
  engine::RectTransform* fill = K::Rect(bar->transform(), "Fill", {0, 0}, {0, 0});
  fill->gameObject().AddComponent<engine::Image>()->SetColor(Color::Hex(0x81b29a));
  auto* slider = bar->gameObject().AddComponent<engine::Slider>();
  slider->SetFillRect(fill);
  slider->SetInteractable(false);
  // Shown, not touched: without the greyed look of a control that is switched off.
  slider->SetColors(Color::white(), Color::white(), Color::white());
  return slider;
}

}  // namespace

void BuildVehicleSelectionScene(engine::Scene&) {
  K::CameraAndLight({1, 3, -8}, {14, 0, 0});
  // Vehicle parts name the game's textures, so they are in the library before any is read.
  RegisterGameTextures();
  Stand();
  GameObject* stage = K::Make("Showroom");
  Vehicles(stage->transform());
  auto* room = stage->AddComponent<VehicleSelection>();

  Transform& canvas = K::Canvas();
  room->coinTxt = K::CoinBalance(canvas);
  K::Heading(canvas, "Title", "Choose your vehicle", {0, 460}, {1000, 110}, 64);
  room->speedSlider = Bar(canvas, "Speed", 200);
  room->handlingSlider = Bar(canvas, "Handling", 110);
  room->brakeSlider = Bar(canvas, "Brake", 20);
  room->powerSlider = Bar(canvas, "Power", -70);
  room->priceTitle = K::Label(canvas, "PriceTitle", "Price", {600, 200}, {300, 80});
  room->priceTxt = K::Label(canvas, "Price", "", {630, 110}, {300, 90}, 56);
  K::PriceTag(*room->priceTxt);

  K::WithIcon(
      *K::ButtonTo(canvas, "BackwardButton", "", {-420, -250}, room, "Backward", {}, {140, 140}),
      icons::kPrevious);
  K::WithIcon(
      *K::ButtonTo(canvas, "ForwardButton", "", {420, -250}, room, "Forward", {}, {140, 140}),
      icons::kNext);
  K::WithIcon(*K::ButtonTo(canvas, "BackButton", "Back", {-720, -440}, room, "Back"), icons::kBack);
  K::WithIcon(*K::ButtonTo(canvas, "NextButton", "Next", {720, -440}, room, "Next"), icons::kNext);
  K::WithIcon(
      *K::ButtonTo(canvas, "EarnCoinsButton", "+50 Coins", {700, 330}, room, "ShowEarnCoinPanel"),
      icons::kVideo);

  engine::Button* purchase = K::PlainButton(canvas, "PurchaseButton", "Purchase", {600, -20});
  K::WithIcon(*purchase, icons::kCart);
  room->purchaseBtn = &purchase->gameObject();

  // The dialogs after the buttons, so that they cover them.
  GameObject* alert = K::Dialog(canvas, "AlertPanel", {1000, 500});
  room->alertTitleTxt = K::Heading(alert->transform(), "Title", "", {0, 150}, {900, 100}, 60);
  room->alertDescriptionTxt = K::Label(alert->transform(), "Message", "", {0, 10}, {900, 140});
  K::ButtonTo(alert->transform(), "OkButton", "OK", {0, -170}, room, "CancelDialog");
  room->alertPanel = alert;

  // The purchase button asks first; the panel's yes buys.
  GameObject* confirm = K::Dialog(canvas, "PurchasePanel", {1000, 500});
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
  K::ShowOnClick(*purchase, confirm, true);
  // The question names the price of the vehicle on the stand, as its price label shows it.
  engine::Ref<VehicleSelection> roomRef = room;
  purchase->onClick.Add(room, "price", [roomRef] {
    if (roomRef && roomRef->purchaseDescriptionTxt)
      roomRef->purchaseDescriptionTxt->SetText(
          "Buy this vehicle for $" +
          std::to_string(VehicleSelection::PriceOf(roomRef->SelectedVehicle())) + "?");
  });

  room->earnCoinPanel = K::EarnCoinPanel(canvas, room, "AddRewardedCoin", "CancelDialog");
  room->loadAds = K::AdWait(canvas);
  room->loader = K::Loader(canvas);
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      alert, confirm, room->earnCoinPanel, &room->loadAds->gameObject(),
      &room->loader->gameObject()};
}

}  // namespace game
