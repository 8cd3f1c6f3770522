#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "game/play/LevelManager.h"
#include "game/scenes/GamePlayLevels.h"
#include "game/scenes/MenuSceneKit.h"
#include "game/scenes/MenuScenes.h"
#include "game/screens/LevelBadge.h"
#include "game/screens/LevelButtonController.h"
#include "game/screens/LevelCard.h"
#include "game/screens/LevelController.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/MenuNavigator.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/ScrollCue.h"
#include "game/world/DishIcons.h"
#include "game/world/MenuSprites.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using K = MenuSceneKit;

namespace {

// A dish picture on a round plate, in the upper half of a card.
void DishPlate(Transform& card, const std::string& picture, Color plateColour, Color tint) {
  GameObject* plate = K::Panel(card, "DishPlate", {160, 160}, plateColour, true);
  plate->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 55});
  plate->GetComponent<engine::Image>()->SetCornerRadius(80);
  plate->GetComponent<engine::Image>()->SetRaycastTarget(false);
  icons::Add(plate->transform(), picture, 136, tint)->gameObject().name = "DishPicture";
}

}  // namespace

void BuildLevelSelectionScene(engine::Scene&) {
  K::CameraAndLight({0, 1, -10}, {0, 0, 0});
  Transform& canvas = K::Canvas();
  K::Backdrop(canvas, "Background", Color::Hex(0xf6e3c8), true);
  GameObject* o = K::Make("LevelController");
  auto* screen = o->AddComponent<LevelController>();
  screen->coinTxt = K::CoinBalance(canvas);
  K::Heading(canvas, "Title", "Choose a level", {0, 400}, {1000, 110}, 70);

  // Each card shows the dish of its level, as the level's content names it.
  std::vector<std::string> pictures(LevelManager::Orders().size(), kCoveredDishIcon);
  std::string error;
  if (std::optional<std::vector<GamePlayLevel>> levels = LoadGamePlayLevels(&error)) {
    for (size_t i = 0; i < pictures.size() && i < levels->size(); ++i)
      pictures[i] = DishIconFor((*levels)[i].dishTag, fmt::format("level list: level {}", i + 1));
  } else {
    RegisterDishIcons();
    engine::Log::Error("level list: {}; every card shows a covered plate", error);
  }

  // One button per level in a horizontal list.
  constexpr int kLevels = 20;
  constexpr float kStep = 320;
  constexpr float kCardHeight = 440;
  engine::RectTransform* scroll = K::Rect(canvas, "ScrollView", {0, -10}, {1600, 500});
  scroll->gameObject().AddComponent<engine::Image>()->SetColor(Color(1, 1, 1, 0.25f));
  scroll->gameObject().AddComponent<engine::RectMask>();
  auto* scrollRect = scroll->gameObject().AddComponent<engine::ScrollRect>();
  scrollRect->SetHorizontal(true);
  scrollRect->SetVertical(false);
  engine::RectTransform* content =
      K::Rect(scroll->transform(), "Content", {0, 0}, {kStep * kLevels, kCardHeight + 20});
  // Anchored at the view's middle, so the stored level's button comes to rest there.
  content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  content->SetPivot({0, 0.5f});
  scrollRect->SetContent(content);
  for (int i = 0; i < kLevels; ++i) {
    engine::RectTransform* b = K::Rect(content->transform(), "Level" + std::to_string(i + 1),
                                       {kStep * i + 160, 0}, {280, kCardHeight});
    b->SetAnchors({0, 0.5f}, {0, 0.5f});
    auto* image = b->gameObject().AddComponent<engine::Image>();
    image->SetColor(K::kButton);
    image->SetCornerRadius(28);
    auto* level = b->gameObject().AddComponent<LevelButtonController>();
    level->levelText = K::Heading(b->transform(), "Caption", "", {0, 170}, {260, 80}, 48);
    // The dish first, as a picture on a cream plate, and its name under it.
    const std::string& picture = pictures[static_cast<size_t>(i)];
    DishPlate(b->transform(), picture, K::kPanel, Color::white());
    K::Label(b->transform(), "Dish",
             LevelCardDish(LevelManager::Orders()[static_cast<size_t>(i)].line), {0, -56},
             {260, 70}, 28);
    // A play badge on a cream disc; a finished level shows a tick instead.
    GameObject* badge = K::Panel(b->transform(), "PlayBadge", {110, 110}, K::kPanel, true);
    badge->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -150});
    badge->GetComponent<engine::Image>()->SetCornerRadius(55);
    badge->GetComponent<engine::Image>()->SetRaycastTarget(false);
    auto* state = badge->AddComponent<LevelBadge>();
    state->levelIndex = i;
    state->play =
        &icons::Add(badge->transform(), icons::kPlay, 72, Color::Hex(0xc2410c), 4, 0)->gameObject();
    state->play->name = "Play";
    state->tick =
        &icons::Add(badge->transform(), icons::kTick, 72, Color::Hex(0x2e7d32))->gameObject();
    state->tick->name = "Tick";
    state->tick->SetActive(false);
    // Opaque, so a locked level shows no play badge; it names its level itself, in cream on
    // dark brown to read as clearly as an open one.
    const std::string caption = "Level " + std::to_string(i + 1);
    GameObject* lock = K::Panel(b->transform(), "Lock", {280, kCardHeight}, Color::Hex(0x5a4232));
    lock->GetComponent<engine::Image>()->SetCornerRadius(28);
    K::Heading(lock->transform(), "LockCaption", caption, {0, 170}, {260, 80}, 48)
        ->SetColor(K::kPanel);
    // What is to come, dimmed: the dish still shows, the lock where the play badge would be.
    DishPlate(lock->transform(), picture, Color::Hex(0x6e5442), Color(1, 1, 1, 0.5f));
    K::Label(lock->transform(), "LockText", "Locked", {0, -56}, {260, 70}, 36)->SetColor(K::kPanel);
    icons::Add(lock->transform(), icons::kLock, 84, K::kPanel, 0, -150)->gameObject().name =
        "LockIcon";
    level->SetLockObject(lock);
    b->gameObject().AddComponent<engine::Button>()->onClick.AddBinding(level, "ButtonClick");
  }
  screen->contentContainer = &content->transform();
  screen->scrollView = &scroll->transform();
  // Beside the list's ends, shown while more cards lie that way: a phone shows five cards at most.
  auto* cue = K::Make("ScrollCue", &canvas)->AddComponent<ScrollCue>();
  cue->scroll = scrollRect;
  for (const bool back : {true, false}) {
    engine::Button* arrow =
        K::ButtonTo(canvas, back ? "PreviousPage" : "NextPage", "", {back ? -875.f : 875.f, -10},
                    cue, back ? "PageBack" : "PageOn", {}, {110, 110});
    arrow->GetComponent<engine::Image>()->SetCornerRadius(55);
    K::WithIcon(*arrow, back ? icons::kPrevious : icons::kNext);
    arrow->gameObject().SetActive(false);
    (back ? cue->previous : cue->next) = &arrow->gameObject();
  }

  K::WithIcon(*K::ButtonTo(canvas, "BackButton", "Back", {-720, -440}, screen, "Back"),
              icons::kBack);
  engine::Button* earn = K::PlainButton(canvas, "EarnCoinsButton", "+50 Coins", {720, -440});
  K::WithIcon(*earn, icons::kVideo);
  // The dialogs after the buttons, so that they cover them.
  screen->earnCoinPanel = K::EarnCoinPanel(canvas, screen, "AddRewardedCoin", "");
  K::ShowOnClick(*earn, screen->earnCoinPanel.get(), true);
  screen->loadAds = K::AdWait(canvas);
  screen->loader = K::Loader(canvas);
  K::Make("MenuNavigator")->AddComponent<MenuNavigator>()->modals = {
      screen->earnCoinPanel, &screen->loadAds->gameObject(), &screen->loader->gameObject()};
}

}  // namespace game
