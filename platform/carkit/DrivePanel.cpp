#include "platform/carkit/DrivePanel.h"

#include "platform/carkit/DriveInput.h"
#include "platform/engine/Button.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"

namespace carkit {

namespace {

void AddButton(engine::Engine& e, engine::Transform& panel, const char* name,
               engine::Vector2 anchor, engine::Vector2 position, engine::Color colour) {
  engine::GameObject* go = e.CreateGameObject(name, &panel);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetSizeDelta({DrivePanel::kButtonSize, DrivePanel::kButtonSize});
  rt->SetAnchoredPosition(position);
  auto* image = go->AddComponent<engine::Image>(colour);
  image->SetCornerRadius(DrivePanel::kButtonSize * 0.22f);
  go->AddComponent<engine::Button>();
}

}  // namespace

engine::GameObject* DrivePanel::Create(engine::Transform& canvas, std::string name) {
  engine::Engine& e = engine::Engine::Current();
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* panel = e.CreateGameObject(std::move(name), &canvas);
  panel->AddComponent<engine::RectTransform>()->Stretch();

  const float step = kButtonSize + kMargin / 2;
  const engine::Color arrows{1, 1, 1, 0.55f};
  AddButton(e, panel->transform(), DriveInput::kLeft, {0, 0}, {kMargin, kMargin}, arrows);
  AddButton(e, panel->transform(), DriveInput::kRight, {0, 0}, {kMargin + step, kMargin}, arrows);
  AddButton(e, panel->transform(), DriveInput::kBrake, {1, 0}, {-kMargin - step, kMargin},
            engine::Color::Hex(0xe8574a));
  AddButton(e, panel->transform(), DriveInput::kAccelerate, {1, 0}, {-kMargin, kMargin},
            engine::Color::Hex(0x5cc45a));
  return panel;
}

}  // namespace carkit
