/*
 * Moves a highlight over the menu's buttons by key or pad and presses the highlighted one. The set
 * of reachable buttons is worked out afresh for every move and press, so opening or closing a
 * modal takes effect at once. All changes of highlight go through Select, which keeps the button's
 * own scale in order to give it back later. Update handles directions before the press, so both in
 * one frame press the newly chosen button.
 */
#include "game/screens/MenuNavigator.h"

#include <cmath>
#include <limits>

#include "platform/engine/ui/Button.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/input/GamepadButton.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/core/Transform.h"

namespace game {

using engine::GamepadButton;
using engine::Input;
using engine::KeyCode;

void MenuNavigator::Describe(engine::TypeBuilder<MenuNavigator>& t) {
  t.Getter("selected", [](const MenuNavigator& n) -> engine::Object* {
     return n.Selected();
   }).Getter("modals.size", [](const MenuNavigator& n) {
    return static_cast<int64_t>(n.modals.size());
  });
}

bool MenuNavigator::BackPressed() {
  return Input::GetBackDown() || Input::GetButtonDown(GamepadButton::East);
}

std::vector<engine::Button*> MenuNavigator::Reachable() const {
  const engine::GameObject* open = nullptr;
  // No early exit: the last open modal in the list wins, which is the one drawn on top.
  for (const auto& m : modals)
    if (m && m->activeInHierarchy()) open = m.get();
  std::vector<engine::Button*> out;
  for (engine::GameObject* root : engine::Engine::Current().AllRoots())
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>(false)) {
      if (!b->enabled() || !b->interactable()) continue;
      const engine::Transform& t = b->transform();
      if (open) {
        if (t.IsChildOf(&open->transform())) out.push_back(b);
        continue;
      }
      out.push_back(b);
    }
  return out;
}

// Moves the highlight, or clears it when given null. The old button gets its scale back before the
// new scale is read, so selecting the same button twice does not enlarge it twice.
void MenuNavigator::Select(engine::Button* button) {
  if (engine::Button* old = selected_.get()) old->transform().SetLocalScale(selectedScale_);
  selected_ = button;
  if (!button) return;
  selectedScale_ = button->transform().localScale();
  button->transform().SetLocalScale(selectedScale_ * kHighlightScale);
  // A button in a scroll list is brought to the list's middle, or the highlight goes out of sight.
  auto* scroll = button->gameObject().GetComponentInParent<engine::ScrollRect>();
  if (engine::RectTransform* content = scroll ? scroll->content() : nullptr) {
    const engine::Vector3 at =
        scroll->transform().InverseTransformPoint(button->transform().position());
    // Movement left over from a drag would otherwise carry the list away from the new place.
    scroll->StopMovement();
    const engine::Vector2 now = content->anchoredPosition();
    // Shifting the content by the button's offset brings that offset to zero. With the content at
    // y 100 and the button at -300, the content goes to 400. An axis the list does not scroll
    // keeps its value.
    content->SetAnchoredPosition(
        {scroll->horizontal() ? now.x - at.x : now.x, scroll->vertical() ? now.y - at.y : now.y});
  }
}

void MenuNavigator::Move(engine::Vector2 direction) {
  const std::vector<engine::Button*> reachable = Reachable();
  if (reachable.empty()) {
    Select(nullptr);
    return;
  }
  engine::Button* current = selected_.get();
  bool stillReachable = false;
  for (engine::Button* b : reachable) stillReachable |= b == current;
  // Also true when nothing is selected, or when the selected button is gone, disabled or covered
  // by a modal.
  if (!stillReachable) {
    // The first key only shows where the highlight is: the top-left button.
    engine::Button* best = reachable.front();
    for (engine::Button* b : reachable) {
      const engine::Vector3 p = b->transform().position(), q = best->transform().position();
      // Heights within one unit count as the same row, where the leftmost button wins.
      if (p.y > q.y + 1 || (std::abs(p.y - q.y) <= 1 && p.x < q.x)) best = b;
    }
    Select(best);
    return;
  }
  const engine::Vector3 from = current->transform().position();
  engine::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Button* b : reachable) {
    if (b == current) continue;
    const engine::Vector3 p = b->transform().position();
    const float dx = p.x - from.x, dy = p.y - from.y;
    const float along = dx * direction.x + dy * direction.y;
    // Buttons behind, level with or barely ahead of the current one are no candidates. If none is
    // left, the highlight stays where it is.
    if (along <= 1) continue;
    const float across = std::abs(dx * direction.y - dy * direction.x);
    // Straight ahead beats a nearer button off to the side.
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) Select(best);
}

void MenuNavigator::Update() {
  auto down = [](KeyCode a, KeyCode b, GamepadButton pad) {
    return Input::GetKeyDown(a) || Input::GetKeyDown(b) || Input::GetButtonDown(pad);
  };
  if (down(KeyCode::UpArrow, KeyCode::W, GamepadButton::DPadUp)) Move({0, 1});
  if (down(KeyCode::DownArrow, KeyCode::S, GamepadButton::DPadDown)) Move({0, -1});
  if (down(KeyCode::LeftArrow, KeyCode::A, GamepadButton::DPadLeft)) Move({-1, 0});
  if (down(KeyCode::RightArrow, KeyCode::D, GamepadButton::DPadRight)) Move({1, 0});
  if (down(KeyCode::Enter, KeyCode::Space, GamepadButton::South)) {
    engine::Button* b = selected_.get();
    bool reachable = false;
    for (engine::Button* r : Reachable()) reachable |= r == b;
    // The highlight can outlast its button's reach, for example when a modal opens over it, so
    // this is checked again before pressing.
    if (b && reachable) b->Press();
  }
}

// Gives the highlighted button its own scale back, so it does not stay enlarged with no navigator
// running.
void MenuNavigator::OnDisable() {
  Select(nullptr);
}

}  // namespace game
