/*
 * Fits a canvas to the screen and hands its size down to the rectangles below it. Layout is the
 * entry point: a root canvas is placed by ApplyRoot before its tree is laid out, while a nested
 * one only refreshes its own rectangle and children. Screen size and scale are read anew on each
 * call, so a changed screen takes effect at the next Layout.
 */
#include "platform/engine/ui/Canvas.h"

#include <cmath>

#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("sortOrder", &Canvas::sortOrder_)
      .Getter("scaleFactor", [](const Canvas& c) { return c.scaleFactor(); })
      .Op("SetSortOrder", &Canvas::SetSortOrder);
}

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent, so the canvas does not count itself.
  for (Transform* t = gameObject().transform().parent(); t; t = t->parent())
    if (RectTransform::CanvasOf(t->gameObject())) return false;
  return true;
}

float Canvas::scaleFactor() const {
  auto* scaler = gameObject().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1;
  float s =
      scaler->ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
  // Also turns NaN into 1, so size() never divides by zero.
  return s > 0 ? s : 1;
}

Vector2 Canvas::size() const {
  return Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())} /
         scaleFactor();
}

RectTransform& Canvas::rectTransform() {
  RectTransform* rt = RectTransform::Of(gameObject());
  return rt ? *rt : *gameObject().AddComponent<RectTransform>();
}

void Canvas::ApplyRoot() {
  RectTransform& rt = rectTransform();
  const float s = scaleFactor();
  const Vector2 sz = size();
  // On a 2400x1080 screen with factor 1.25 the size is 1920x864 units and the centre lies at pixel
  // (1200, 540).
  rt.anchorMin_ = rt.anchorMax_ = {};
  rt.pivot_ = {0.5f, 0.5f};
  rt.sizeDelta_ = sz;
  rt.anchoredPosition_ = {Screen::width() / 2.0f, Screen::height() / 2.0f};
  rt.written_ = rt.anchoredPosition_;
  rt.hasWritten_ = true;
  // A screen-space canvas covers the screen wherever its object hangs.
  Transform& t = gameObject().transform();
  Vector3 world{rt.anchoredPosition_.x, rt.anchoredPosition_.y, 0};
  // The tolerances here and below skip the setters when the transform is already in place.
  if (Vector3::Distance(t.position(), world) > 1e-4f) t.SetPosition(world);
  if (Quaternion::Angle(t.rotation(), Quaternion::identity()) > 1e-3f)
    t.SetRotation(Quaternion::identity());
  Vector3 ps = t.parent() ? t.parent()->lossyScale() : Vector3::one();
  // Divides out the parent's scale so that the world scale comes to s: under a parent at 2, a
  // factor of 1.5 needs a local 0.75. A parent scale near zero cannot be divided out, so s is used
  // as it is.
  auto over = [s](float p) { return std::fabs(p) < 1e-9f ? s : s / p; };
  Vector3 local{over(ps.x), over(ps.y), over(ps.z)};
  if (Vector3::Distance(t.localScale(), local) > 1e-6f) t.SetLocalScale(local);
}

void Canvas::Layout() {
  if (!isRootCanvas()) {
    rectTransform().Refresh();
    rectTransform().RelayoutChildren();
    return;
  }
  ApplyRoot();
  RectTransform::LayoutTree(gameObject().transform(), size(), {0.5f, 0.5f}, true);
}

void Canvas::Awake() {
  rectTransform();
  Layout();
}

void Canvas::OnEnable() {
  Engine::Current().System<UISystem>().Register(this);
}

void Canvas::OnDisable() {
  if (auto* ui = Engine::Current().FindSystem<UISystem>()) ui->Unregister(this);
}

}  // namespace engine
