/*
 * Builds the driving controls as plain UI objects: a stretched panel with four square buttons, two
 * anchored to each lower corner. AddButton makes one button with its arrow label, and Create lays
 * the four out and returns the panel. Nothing here reads input; the panel still has to be given to
 * DriveInput::BindPanel, which finds the buttons as its direct children.
 */
#include "platform/carkit/DrivePanel.h"

#include "platform/carkit/DriveInput.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace carkit {

namespace {

// Each button shows an arrow of what it does, so the panel reads the same in any language.
void AddButton(engine::Engine& e, engine::Transform& panel, const char* name,
               engine::Vector2 anchor, engine::Vector2 position, engine::Color colour,
               const char* arrow) {
  engine::GameObject* go = e.CreateGameObject(name, &panel);
  auto* rt = go->AddComponent<engine::RectTransform>();
  // Anchor and pivot are the same corner, so the position is the gap between the button's corner
  // and the panel's. Offsets inward are therefore positive in x on the left and negative on the
  // right.
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetSizeDelta({DrivePanel::kButtonSize, DrivePanel::kButtonSize});
  rt->SetAnchoredPosition(position);
  auto* image = go->AddComponent<engine::Image>(colour);
  image->SetCornerRadius(DrivePanel::kButtonSize * 0.22f);
  // Sits on the named object itself, not on the label below it, because BindPanel looks for the
  // Selectable on the child it finds by name.
  go->AddComponent<engine::Button>();
  engine::GameObject* label = e.CreateGameObject("Label", &go->transform());
  label->AddComponent<engine::RectTransform>()->Stretch();
  auto* text = label->AddComponent<engine::Text>(arrow);
  text->SetFontSize(static_cast<int>(DrivePanel::kButtonSize * 0.5f));
  text->SetColor(engine::Color::Hex(0x3b2a20));
}

}  // namespace

engine::GameObject* DrivePanel::Create(engine::Transform& canvas, std::string name) {
  engine::Engine& e = engine::Engine::Current();
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* panel = e.CreateGameObject(std::move(name), &canvas);
  panel->AddComponent<engine::RectTransform>()->Stretch();

  // From one button's edge to the same edge of its neighbour: 230 + 40 / 2 = 250, which leaves a
  // gap of 20. The left arrow spans 40 to 270 and the right one 290 to 520.
  const float step = kButtonSize + kMargin / 2;
  const engine::Color arrows{1, 1, 1, 0.55f};
  AddButton(e, panel->transform(), DriveInput::kLeft, {0, 0}, {kMargin, kMargin}, arrows, "\u2190");
  AddButton(e, panel->transform(), DriveInput::kRight, {0, 0}, {kMargin + step, kMargin}, arrows,
            "\u2192");
  // Mirrored from the right edge: the brake spans 520 to 290 units in from it and the accelerator
  // 270 to 40, so the accelerator has the outer place.
  AddButton(e, panel->transform(), DriveInput::kBrake, {1, 0}, {-kMargin - step, kMargin},
            engine::Color::Hex(0xe8574a), "\u2193");
  AddButton(e, panel->transform(), DriveInput::kAccelerate, {1, 0}, {-kMargin, kMargin},
            engine::Color::Hex(0x5cc45a), "\u2191");
  return panel;
}

}  // namespace carkit
