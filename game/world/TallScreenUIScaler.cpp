/*
 * Sets the canvas scaler's match once, in Awake, from the screen size at that moment, so a later
 * change of size does not alter it.
 */
#include "game/world/TallScreenUIScaler.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/ui/CanvasScaler.h"

namespace game {

void TallScreenUIScaler::Describe(engine::TypeBuilder<TallScreenUIScaler>& t) {
  t.Field("canvasScaler", &TallScreenUIScaler::canvasScaler)
      .Field("TargetScale", &TallScreenUIScaler::TargetScale);
}

float TallScreenUIScaler::MatchFor(int width, int height, float targetScale) {
  // 2400 x 1080 differs by 1320 and gets targetScale; 1920 x 1440 differs by 480 and is wider than
  // 1600, so it gets 0.
  return width - height >= 600 || width <= 1600 ? targetScale : 0.0f;
}

void TallScreenUIScaler::Awake() {
  canvasScaler = GetComponent<engine::CanvasScaler>();
  engine::CanvasScaler* scaler = canvasScaler.get();
  if (!scaler) {
    engine::Log::Warning(
        "TallScreenUIScaler on \"{}\": no CanvasScaler on the object; the "
        "interface keeps its scale",
        gameObject().name);
    return;
  }
  scaler->SetMatchWidthOrHeight(
      MatchFor(engine::Screen::width(), engine::Screen::height(), TargetScale));
}

}  // namespace game
