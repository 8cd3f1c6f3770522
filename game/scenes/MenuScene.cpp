/*
 * Builds the main menu in layers: a street of 3D models, a translucent wash and the buttons over
 * it, and the dialogs over those. One menu component receives the clicks of the main buttons by
 * operation name and is handed the panels, arrow rows and loader as they are made; the daily
 * reward and the rating have components of their own inside their dialogs. Models and the cook's
 * animation come from content files, and one that cannot be loaded is logged and left out while
 * the menu is still built.
 */
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/progress/GameConstants.h"
#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/scenes/MenuSettings.h"
#include "game/screens/ContentErrorScreen.h"
#include "game/screens/DailyReward.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuController.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RateGame.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/SettingsPanel.h"
#include "game/world/DishTextures.h"
#include "game/world/MenuSprites.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/content/Content.h"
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
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using K = MenuSceneKit;

// Each row points outwards, and its first child is the innermost arrow, so the lit one runs the
// way the arrows point.
Transform* ArrowRow(Transform& canvas, const char* name, float x, bool pointsLeft) {
  engine::RectTransform* row = K::Rect(canvas, name, {x, -470}, {300, 90});
  for (int i = 0; i < 3; ++i) {
    // Mirrors the row about its middle: pointing left the offsets run 100, 0, -100, pointing right
    // -100, 0, 100. With the rows centred at -650 and 650, arrow 0 lands at -550 or 550, the end
    // nearer the middle of the screen.
    const float offset = pointsLeft ? 100.f - 100.f * i : -100.f + 100.f * i;
    engine::RectTransform* arrow =
        K::Rect(row->transform(), "Arrow" + std::to_string(i), {offset, 0}, {70, 70});
    auto* image = arrow->gameObject().AddComponent<engine::Image>();
    // White, so the sprite shows its own colours.
    image->SetSprite(pointsLeft ? kArrowLeftDullSprite : kArrowDullSprite);
  }
  return &row->transform();
}

GameObject* DailyRewardPanel(Transform& canvas) {
  GameObject* panel = K::Dialog(canvas, "DailyRewardPanel", {1500, 800});
  Transform& p = panel->transform();
  auto* reward = panel->AddComponent<DailyReward>();
  K::Heading(p, "Title", "Daily Reward", {0, 320}, {1000, 110}, 70);
  reward->coinTxt = K::Heading(p, "Coins", "", {480, 320}, {220, 90});
  for (int i = 0; i < DailyReward::kDays; ++i) {
    // The start and step centre a row of seven, from -540 to 540; another number of days needs
    // another start. Cards 160 wide leave gaps of 20, and the 176 wide rings still leave 4 between
    // neighbours.
    const float x = -540.f + 180.f * i;
    // Made before its day, so the ring draws behind the card and shows round its edge.
    GameObject* today =
        &K::Rect(p, "Today" + std::to_string(i + 1), {x, 40}, {176, 316}, false)->gameObject();
    K::Panel(today->transform(), "Ring", {176, 316}, K::kButton, true)
        ->GetComponent<engine::Image>()
        ->SetCornerRadius(30);
    GameObject* tag = K::Panel(today->transform(), "Tag", {150, 54}, Color::Hex(0xa8432f), true);
    // The tag's top is at -194 + 27 = -167, 9 below the ring's lower edge at -158. It therefore
    // stays clear of the day's card, which is made later and would cover it.
    tag->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -194});
    tag->GetComponent<engine::Image>()->SetCornerRadius(27);
    K::Heading(tag->transform(), "Label", "Today", {0, 0}, {150, 54}, 32)->SetColor(K::kPanel);
    // Ring and tag hang under this one object, so a single switch shows or hides both. It is a
    // sibling of the card, not its child, so the card's own state does not affect it.
    reward->todayMarks[i] = today;
    GameObject* item =
        K::Panel(p, "Day" + std::to_string(i + 1), {160, 300}, Color::Hex(0xf6e3c8), true);
    item->GetComponent<engine::RectTransform>()->SetAnchoredPosition({x, 40});
    K::Label(item->transform(), "Day", "Day " + std::to_string(i + 1), {0, 110}, {150, 60}, 32);
    engine::Image* coinIcon = icons::Add(item->transform(), icons::kCoin, 96, Color::white());
    coinIcon->gameObject().name = "Coin";
    GameObject* coin = &coinIcon->gameObject();
    K::Label(item->transform(), "Amount", std::to_string(DailyReward::RewardFor(i)), {0, -100},
             {150, 60}, 36);
    // Made after the coin and the amount, so its translucent green tints both, and the tick goes
    // with it as its child.
    GameObject* claimed =
        K::Panel(item->transform(), "Claimed", {150, 290}, Color(0.3f, 0.6f, 0.3f, 0.6f), false);
    icons::Add(claimed->transform(), icons::kTick, 110, Color::white())->gameObject().name = "Tick";
    reward->rewardItems[i].coinImg = coin->GetComponent<engine::Image>();
    reward->rewardItems[i].claimImg = claimed->GetComponent<engine::Image>();
    // The same call fills the amount printed on the card, so the number shown and the number
    // stored cannot drift apart.
    reward->rewardItems[i].rewardCoins = DailyReward::RewardFor(i);
  }
  reward->claimRewardBtn =
      &K::ButtonTo(p, "ClaimButton", "Claim", {0, -290}, reward, "ClaimReward")->gameObject();
  K::ShowOnClick(*K::CloseButton(p, {690, 340}), panel, false);
  return panel;
}

GameObject* RateDialog(Transform& canvas, const std::string& storePage) {
  GameObject* dialog = K::Dialog(canvas, "RateDialog", {1100, 600});
  K::Heading(dialog->transform(), "Title", "Enjoying Kitchen Courier?", {0, 200}, {1000, 110}, 56);
  GameObject* holder = K::Make("Rating", &dialog->transform());
  holder->AddComponent<engine::RectTransform>();
  auto* rate = holder->AddComponent<RateGame>();
  rate->activeStarSprite = kStarActiveSprite;
  rate->deactiveStarSprite = kStarInactiveSprite;
  rate->storeUrl = storePage;
  for (int i = 0; i < 5; ++i) {
    // Names count from 1 but the argument counts from 0 and travels as text: "Star3" passes "2".
    // That is also the star's place in the stars list filled below, so creation order must stay
    // the index order.
    engine::Button* star =
        K::ButtonTo(holder->transform(), "Star" + std::to_string(i + 1), "",
                    {-340.f + 170.f * i, 30}, rate, "SelectStar", {std::to_string(i)}, {140, 140});
    auto* image = star->GetComponent<engine::Image>();
    // All five start as inactive stars. White and a zero radius replace the button's own look, so
    // the sprite appears in its own colours with its corners uncut.
    image->SetSprite(kStarInactiveSprite);
    image->SetColor(Color::white());
    image->SetCornerRadius(0);
    rate->stars.push_back(&star->gameObject());
  }
  K::ButtonTo(holder->transform(), "RateButton", "Rate", {0, -200}, rate, "RateBtn");
  K::ShowOnClick(*K::CloseButton(dialog->transform(), {490, 240}), dialog, false);
  return dialog;
}

// A model of the play scene's own, or nothing (and the log says why) when its file is bad.
GameObject* Model(const char* file, engine::Vector3 position, float yaw, float scale) {
  // Returns null when the prefab cannot be loaded, so a caller that goes on to use the model must
  // check first. The yaw is in degrees about the vertical axis, and one scale serves all three
  // axes to keep the proportions.
  std::string error;
  std::shared_ptr<const engine::Prefab> prefab = engine::Prefab::Load(file, &error);
  if (!prefab) {
    engine::Log::Error("main menu: {}; the scene behind the menu goes without it", error);
    return nullptr;
  }
  GameObject* model = prefab->Instantiate();
  model->transform().SetPosition(position);
  model->transform().SetEulerAngles({0, yaw, 0});
  model->transform().SetLocalScale({scale, scale, scale});
  // Set pieces: nothing here falls, drives or walks.
  if (auto* body = model->GetComponent<engine::Rigidbody>()) {
    body->SetIsKinematic(true);
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  }
  return model;
}

// The cook's idle while he waits on the menu, from content/animations/menu_cook.json. A file that
// cannot be read, or a clip that moves a part the cook does not have, is named in the log and the
// cook stands still.
void GiveCookHisIdle(GameObject& cook) {
  const std::filesystem::path path = engine::ContentDir() / "animations" / "menu_cook.json";
  std::string error;
  std::unique_ptr<engine::ContentDoc> doc = engine::ContentDoc::Load(path, &error);
  std::optional<engine::AnimatorController> moves;
  // Three checks share one error text: reading the file, parsing it, and finding each track's part
  // under the cook. A failed read leaves moves empty, which skips the later checks.
  if (doc) moves = engine::AnimatorController::FromJson(*doc->Root().raw(), &error);
  if (doc && !moves) error = fmt::format("{}: {}", path.string(), error);
  if (moves)
    for (const engine::AnimationClip& clip : moves->clips)
      for (const engine::AnimationClip::Track& t : clip.tracks)
        if (!cook.transform().Find(t.path) && error.empty())
          error = fmt::format("{}: the clip \"{}\" moves \"{}\", which the cook does not have",
                              path.string(), clip.name, t.path);
  // One bad track rejects the whole controller. The Animator is added only after this point, so a
  // rejected file leaves the cook without one.
  if (!moves || !error.empty()) {
    engine::Log::Error("main menu: {}; the cook stands still", error);
    return;
  }
  cook.AddComponent<engine::Animator>()->SetController(
      std::make_shared<const engine::AnimatorController>(std::move(*moves)));
}

GameObject* Ground(const char* name, engine::Vector3 position, engine::Vector3 scale,
                   Color colour) {
  GameObject* o = K::Make(name);
  o->transform().SetPosition(position);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = engine::Mesh::Shared(engine::Mesh::Primitive::Box);
  r->SetSharedMaterial(std::make_shared<engine::Material>(name, colour));
  return o;
}

// The street in front of the restaurant, live behind the menu: the shop, the cook with the food
// box beside the first motorbike, a tree, the pavement and the road.
void Street() {
  RegisterGameTextures();
  // The three boxes are equally thick, with centres at -0.05, 0 and 0.02, so their top faces lie
  // at different heights. The lawn runs on under the road and the pavement, and equal heights
  // would make the overlapping faces flicker.
  Ground("Lawn", {0, -0.05f, 10}, {80, 0.1f, 40}, Color::Hex(0xa8d672));
  Ground("Road", {0, 0.0f, -1.5f}, {80, 0.1f, 5}, Color::Hex(0x5b5f66));
  Ground("Pavement", {0, 0.02f, 2.2f}, {80, 0.1f, 2.4f}, Color::Hex(0xe9e2d0));
  Model("shop", {0, 0, 10}, 180, 8);
  Model("tree_round", {-13, 0, 7}, 0, 1.6f);
  Model("tree", {14, 0, 8}, 0, 1.6f);
  // The one model used after it is made, hence the check for null; the others are simply absent
  // when their file is bad.
  if (GameObject* cook = Model("cook", {-9.8f, 0, 1.6f}, 150, 1.6f)) GiveCookHisIdle(*cook);
  Model("foodbox", {-8.2f, 0, 1.2f}, 170, 1.6f);
  Model("motorbike1", {9.6f, 0.35f, 0.6f}, 235, 1.4f);
}

}  // namespace

void BuildMenuScene(engine::Scene&) {
  // Set through the returned reference before the settings and models are read, so trouble with
  // those finds the flag already true.
  ContentErrorScreen::MenuLoaded() = true;
  const MenuSettings& settings = MenuSettings::Get();
  K::CameraAndLight({0, 3.2f, -12}, {8, 0, 0});
  Street();
  Transform& canvas = K::Canvas();
  // A warm wash over the street, so the buttons stand out from it.
  K::Panel(canvas, "Background", {3840, 2160}, Color::Hex(0xf6e3c8, 0.28f), true)
      ->GetComponent<engine::Image>()
      ->SetCornerRadius(0);

  GameObject* o = K::Make("MenuController");
  auto* menu = o->AddComponent<MenuController>();
  menu->coinTxt = K::CoinBalance(canvas);
  // Its click is bound near the end, once the settings panel exists.
  engine::Button* gear = K::SettingsButton(canvas, {-860, 470});
  K::Title(canvas, "Kitchen Courier", {0, 330});

  // Play and Vehicles both load this scene, so a player who presses Play also passes through the
  // vehicle choice.
  const std::string& showroom = GameConstants::VEHICLE_SELECTION_SCENE;
  K::WithIcon(*K::ButtonTo(canvas, "PlayButton", "Play", {0, 140}, menu, "LoadScene", {showroom},
                           {520, 150}),
              icons::kPlay);
  K::WithIcon(*K::ButtonTo(canvas, "ShowroomButton", "Vehicles", {-300, -20}, menu, "LoadScene",
                           {showroom}, {420, 120}),
              icons::kNext);
  K::WithIcon(*K::ButtonTo(canvas, "ShopButton", "Kitchen Shop", {300, -20}, menu, "LoadScene",
                           {GameConstants::ITEM_PURCHASE_SCENE}, {420, 120}),
              icons::kCart);

  menu->leftDullArrow = kArrowLeftDullSprite;
  menu->leftBrightArrow = kArrowLeftBrightSprite;
  menu->rightDullArrow = kArrowDullSprite;
  menu->rightBrightArrow = kArrowBrightSprite;
  // The rows start out with the same dull sprites as the fields above, so a blinker that swaps
  // dull for bright begins from a matching state.
  menu->leftBlinker = ArrowRow(canvas, "LeftBlinker", -650, true);
  menu->rightBlinker = ArrowRow(canvas, "RightBlinker", 650, false);

  engine::Button* earn =
      K::PlainButton(canvas, "EarnCoinsButton", "+50 Coins", {-300, -170}, {420, 120});
  K::WithIcon(*earn, icons::kVideo);
  engine::Button* rateUs = K::PlainButton(canvas, "RateButton", "Rate Us", {300, -170}, {420, 120});
  K::WithIcon(*rateUs, icons::kStar);
  // In the columns of the buttons above.
  float x = -(static_cast<float>(settings.links.size()) - 1) * 300.f;
  int linkNo = 0;
  // Links stand 600 apart, centred: one at 0, two at -300 and 300, three at -600, 0 and 600. The
  // count becomes a float before the 1 is taken off, since an unsigned 0 - 1 would wrap round.
  // With no links the loop does not run and x goes unused.
  for (const MenuSettings::Link& link : settings.links) {
    K::ButtonTo(canvas, "LinkButton" + std::to_string(++linkNo), link.caption, {x, -310}, menu,
                "LoadUrl", {link.url}, {420, 100});
    x += 600;
  }
  // The dialogs after the buttons, so that they cover them.
  menu->earnCoinPanel = K::EarnCoinPanel(canvas, menu, "AddRewardedCoin", "");
  K::ShowOnClick(*earn, menu->earnCoinPanel.get(), true);
  GameObject* rate = RateDialog(canvas, settings.storePage);
  K::ShowOnClick(*rateUs, rate, true);
  // This assignment replaces the whole list, so it must come before the settings panel is appended
  // further down.
  menu->backClosesPanels = {rate};
  menu->dailyRewardPanel = DailyRewardPanel(canvas);

  GameObject* quit = K::Dialog(canvas, "QuitPanel", {900, 450});
  K::Heading(quit->transform(), "Question", "Quit Kitchen Courier?", {0, 110}, {850, 110}, 56);
  // Both answers go through the menu component instead of just hiding the panel, so it learns of a
  // refusal as well.
  K::ButtonTo(quit->transform(), "YesButton", "Quit", {-200, -90}, menu, "ConfirmQuit");
  K::ButtonTo(quit->transform(), "NoButton", "Stay", {200, -90}, menu, "CancelQuit");
  menu->quitPanel = quit;

  SettingsPanel* settingsPanel = K::Settings(canvas);
  K::ShowOnClick(*gear, &settingsPanel->gameObject(), true);
  menu->backClosesPanels.push_back(&settingsPanel->gameObject());
  // Made before the dialogs open over it, so the gear is covered by them.
  menu->loadAds = K::AdWait(canvas);
  menu->levelLoader = K::Loader(canvas);
  // Needs the panels above to exist, so it stays at the end. It names all seven overlays,
  // including the two waiting screens; a new dialog belongs in this list as well.
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      menu->earnCoinPanel,          rate,
      menu->dailyRewardPanel,       quit,
      &menu->loadAds->gameObject(), &menu->levelLoader->gameObject(),
      &settingsPanel->gameObject()};
}

}  // namespace game
