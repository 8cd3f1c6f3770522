#include "game/screens/ScreenFade.h"

#include <algorithm>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace game {

namespace {
// Eases out: quick at first, settling gently.
float Ease(float t) {
  return 1 - (1 - t) * (1 - t);
}
}  // namespace

void ScreenFade::Describe(engine::TypeBuilder<ScreenFade>& t) {
  t.Field("opacity", &ScreenFade::opacity).Field("veil", &ScreenFade::veil);
}

ScreenFade* ScreenFade::Make() {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* o = e.CreateGameObject("ScreenFade");
  o->AddComponent<engine::RectTransform>();
  o->AddComponent<engine::CanvasScaler>();
  // Over every scene's canvas and the ad overlay's.
  o->AddComponent<engine::Canvas>()->SetSortOrder(10000);
  engine::GameObject* v = e.CreateGameObject("Veil", &o->transform());
  v->AddComponent<engine::RectTransform>()->Stretch();
  auto* image = v->AddComponent<engine::Image>(engine::Color(kColour.r, kColour.g, kColour.b, 0));
  image->SetRaycastTarget(false);
  auto* fade = o->AddComponent<ScreenFade>();
  fade->veil = image;
  engine::DontDestroyOnLoad(o);
  return fade;
}

bool ScreenFade::Veiling() {
  engine::Engine& e = engine::Engine::Current();
  const ScreenFade* fade = e.FindObjectOfType<ScreenFade>();
  if (!fade) return false;
  return fade->opacity > 0 || (fade->startedAt_ >= 0 && fade->scene_ != e.activeScene());
}

void ScreenFade::LateUpdate() {
  engine::Engine& e = engine::Engine::Current();
  const engine::Scene* scene = e.activeScene();
  const std::string name = scene ? scene->name() : std::string();
  const double now = e.unscaledTime();
  if (scene != scene_ || name != sceneName_) {
    // The first frame drawn of a new scene is the veil's: the old one is gone already.
    const bool first = scene_ == nullptr && startedAt_ < 0;
    scene_ = scene;
    sceneName_ = name;
    startedAt_ = now;
    // The game's first scene opens on its own splash; every later one out of the cover.
    opacity = first ? 0.0f : 1.0f;
  } else if (opacity > 0) {
    const float t = std::clamp(static_cast<float>((now - startedAt_) / kSeconds), 0.0f, 1.0f);
    opacity = 1 - Ease(t);
  }
  if (engine::Image* v = veil.get()) {
    engine::Color c = kColour;
    c.a = opacity;
    v->SetColor(c);
    v->gameObject().SetActive(opacity > 0);
  }
}

void FadeIn::Describe(engine::TypeBuilder<FadeIn>& t) {
  t.Field("seconds", &FadeIn::seconds).Field("progress", &FadeIn::progress);
}

void FadeIn::OnEnable() {
  colours_.clear();
  for (engine::Graphic* g : gameObject().GetComponentsInChildren<engine::Graphic>(true))
    colours_.emplace_back(g, g->color());
  shownAt_ = engine::Engine::Current().unscaledTime();
  // A cover up from a scene's first frame is behind the veil already; it needs no fade of its own.
  if (ScreenFade::Veiling()) {
    colours_.clear();
    progress = 1;
    return;
  }
  progress = 0;
  Apply(0);
}

void FadeIn::OnDisable() {
  Restore();
}

void FadeIn::LateUpdate() {
  if (progress >= 1) return;
  const double elapsed = engine::Engine::Current().unscaledTime() - shownAt_;
  progress = seconds > 0 ? std::clamp(static_cast<float>(elapsed / seconds), 0.0f, 1.0f) : 1.0f;
  if (progress >= 1)
    Restore();
  else
    Apply(Ease(progress));
}

void FadeIn::Apply(float t) {
  for (auto& [graphic, colour] : colours_)
    if (engine::Graphic* g = graphic.get()) {
      engine::Color c = colour;
      c.a *= t;
      g->SetColor(c);
    }
}

void FadeIn::Restore() {
  for (auto& [graphic, colour] : colours_)
    if (engine::Graphic* g = graphic.get()) g->SetColor(colour);
  colours_.clear();
  progress = 1;
}

}  // namespace game
