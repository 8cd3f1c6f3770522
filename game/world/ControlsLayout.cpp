/*
 * Mirrors the play scene's controls left to right whenever the stored hand setting differs from
 * `mirrored`, which records the side they are on now.
 */
#include "game/world/ControlsLayout.h"

#include "game/progress/GameSettings.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/RectTransform.h"

namespace game {

void ControlsLayout::Describe(engine::TypeBuilder<ControlsLayout>& t) {
  t.Op("Apply", &ControlsLayout::Apply).Field("mirrored", &ControlsLayout::mirrored);
}

void ControlsLayout::Start() {
  Apply();
}

void ControlsLayout::Apply() {
  const bool want = GameSettings::LeftHanded();
  // Mirroring twice restores the first layout, so a repeated call must stop here.
  if (want == mirrored) return;
  for (const engine::Ref<engine::RectTransform>& ref : controls) {
    engine::RectTransform* rt = ref.get();
    if (!rt) continue;
    const engine::Vector2 lo = rt->anchorMin(), hi = rt->anchorMax(), pivot = rt->pivot();
    const engine::Vector2 at = rt->anchoredPosition();
    // The ends swap as they flip: anchors 0 to 0.25 become 0.75 to 1, keeping min below max.
    rt->SetAnchors({1 - hi.x, lo.y}, {1 - lo.x, hi.y});
    rt->SetPivot({1 - pivot.x, pivot.y});
    rt->SetAnchoredPosition({-at.x, at.y});
  }
  mirrored = want;
}

void ControlsLayout::ApplyLive() {
  if (auto* layout = engine::Engine::Current().FindObjectOfType<ControlsLayout>()) layout->Apply();
}

}  // namespace game
