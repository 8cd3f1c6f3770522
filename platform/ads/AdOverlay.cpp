#include "platform/ads/AdOverlay.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace ads {

namespace {

engine::RectTransform* Child(engine::Engine& e, const char* name, engine::Transform* parent,
                             engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSize(size);
  return rt;
}

engine::Text* Label(engine::Engine& e, const char* name, engine::Transform* parent,
                    std::string text, int size) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->AddComponent<engine::RectTransform>()->Stretch();
  auto* t = go->AddComponent<engine::Text>(std::move(text));
  t->SetFontSize(size);
  t->SetColor(engine::Color::white());
  t->SetAlignment(engine::Text::Alignment::MiddleCenter);
  return t;
}

}  // namespace

AdOverlay::~AdOverlay() {
  Close();
}

void AdOverlay::Open(AdFormat format, std::function<void()> onClose) {
  Close();
  engine::Engine& e = engine_;
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* root = e.CreateGameObject("HouseAdOverlay");
  // Over every canvas the game makes, and first to take touches.
  root->AddComponent<engine::Canvas>()->SetSortOrder(std::numeric_limits<int>::max());
  e.DontDestroyOnLoad(root);
  engine::Transform* top = &root->transform();

  engine::GameObject* panel = e.CreateGameObject("Panel", top);
  panel->AddComponent<engine::RectTransform>()->Stretch();
  panel->AddComponent<engine::Image>(engine::Color(0.08f, 0.07f, 0.1f, 0.96f));

  Label(e, "AdText", &panel->transform(), "Ad", 96);
  engine::RectTransform* format_label =
      Child(e, "Format", &panel->transform(), {0.5f, 0.5f}, {0, -90}, {600, 60});
  Label(e, "Label", &format_label->transform(), std::string(AdFormatName(format)), 32);

  engine::RectTransform* count =
      Child(e, "Countdown", &panel->transform(), {0, 1}, {24, -24}, {120, 80});
  countdown_ = Label(e, "Label", &count->transform(), "", 48);

  engine::RectTransform* close =
      Child(e, "CloseButton", &panel->transform(), {1, 1}, {-24, -24}, {96, 96});
  auto* image = close->gameObject().AddComponent<engine::Image>(engine::Color::white());
  image->SetCornerRadius(48);
  auto* button = close->gameObject().AddComponent<engine::Button>();
  button->SetTargetGraphic(image);
  Label(e, "Label", &close->transform(), "X", 48)->SetColor(engine::Color(0.1f, 0.1f, 0.1f, 1));
  button->onClick.Add(this, "close", [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  root_ = root;
  shownSeconds_ = -2;
}

void AdOverlay::SetSecondsLeft(double seconds) {
  engine::Text* text = countdown_.get();
  if (!text) return;
  int whole = seconds < 0 ? -1 : static_cast<int>(std::ceil(seconds));
  if (whole == shownSeconds_) return;
  shownSeconds_ = whole;
  text->SetText(whole < 0 ? std::string() : std::to_string(whole));
}

void AdOverlay::Close() {
  if (engine::GameObject* root = root_.get())
    if (!root->isDestroyPending()) engine_.Destroy(root);
  root_.reset();
  countdown_.reset();
}

}  // namespace ads
