/*
 * Converts between world space and the screen for a perspective camera and supplies the matrices
 * for drawing. The conversions take their field of view from lens(), which replaces unusable
 * settings without changing the public fields, so picking and projection agree. Being enabled and
 * disabled enters the camera in the render system and takes it out again, and main() asks that
 * same system for its choice.
 */
#include "platform/engine/render/Camera.h"

#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/core/Screen.h"

namespace engine {

Camera* Camera::main() {
  // Asked first because Current() needs an engine; callers get null with no engine or no render
  // system.
  if (!Engine::HasCurrent()) return nullptr;
  auto* rs = Engine::Current().FindSystem<RenderSystem>();
  return rs ? rs->mainCamera() : nullptr;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const {
  // A window of height 0 would divide by zero; 800 x 0 gives an aspect of 800 instead.
  return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}

Camera::Lens Camera::lens() const {
  Lens l{fieldOfView, nearClipPlane, farClipPlane};
  std::string bad;
  // The tests are negated so that NaN fails them too and is replaced.
  if (!(l.fov >= 1 && l.fov <= 179)) {
    bad += fmt::format(" fieldOfView {} is outside 1..179 (using 60);", l.fov);
    l.fov = 60;
  }
  if (!(l.zNear > 0)) {
    bad += fmt::format(" nearClipPlane {} is not above 0 (using 0.3);", l.zNear);
    l.zNear = 0.3f;
  }
  // Checked after the near plane is settled: near -1 and far 0.2 become 0.3 and then 1000.3.
  if (!(l.zFar > l.zNear)) {
    bad += fmt::format(" farClipPlane {} is not beyond the near plane (using {});", l.zFar,
                       l.zNear + 1000);
    l.zFar = l.zNear + 1000;
  }
  // The replacement is made on each call, but the warning comes once per camera, even if a
  // different setting goes bad later.
  if (!bad.empty() && !reported_) {
    reported_ = true;
    // Drops the semicolon after the last entry.
    bad.pop_back();
    Log::Warning("Camera on \"{}\":{}", gameObject().name, bad);
  }
  return l;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Unit scale, so a scaled object does not stretch the view.
  Matrix4x4 pose = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
  // The engine's world is left-handed with +z forward; GL's eye space looks down -z.
  return Matrix4x4::Scale({1, 1, -1}) * pose.Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  Lens l = lens();
  return Matrix4x4::Perspective(l.fov, aspect(), l.zNear, l.zFar);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  // Half the view's height at distance 1. With a fov of 90 it is 1, so at aspect 2 the local point
  // (1, 0, 2) lands at x = 0.5 + 0.5 * 1 / (2 * 1 * 2) = 0.625.
  float t = std::tan(lens().fov * kDeg2Rad * 0.5f);
  float z = local.z;
  // Keeps a point level with the camera from dividing by zero; the returned z is still the real
  // one.
  float w = std::fabs(z) < 1e-9f ? 1e-9f : z;
  return {0.5f + 0.5f * local.x / (w * t * aspect()), 0.5f + 0.5f * local.y / (w * t), z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::LocalDirection(float vx, float vy) const {
  float t = std::tan(lens().fov * kDeg2Rad * 0.5f);
  // Undoes WorldToViewportPoint. z stays 1 and the vector is not normalized, so multiplying by a
  // depth reaches the plane at that depth, not a sphere.
  return {(vx * 2 - 1) * t * aspect(), (vy * 2 - 1) * t, 1};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector3 d = LocalDirection(screen.x / static_cast<float>(pixelWidth()),
                             screen.y / static_cast<float>(pixelHeight()));
  return transform().position() + transform().rotation() * (d * screen.z);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 d = LocalDirection(screen.x / static_cast<float>(pixelWidth()),
                             screen.y / static_cast<float>(pixelHeight()));
  Vector3 world = transform().rotation() * d;
  // world has a forward part of 1, so scaling by zNear starts the ray on the near plane even
  // towards the corners.
  return Ray(transform().position() + world * lens().zNear, world);
}

void Camera::OnEnable() {
  Engine::Current().System<RenderSystem>().Register(this);
}

void Camera::OnDisable() {
  // FindSystem lets a missing render system pass quietly here.
  if (auto* rs = Engine::Current().FindSystem<RenderSystem>()) rs->Unregister(this);
}

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Getter("enabled", [](const Camera& c) { return c.enabled(); });
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("depth", &Camera::depth);
  t.Getter("isMain", [](const Camera& c) { return Camera::main() == &c; });
}

}  // namespace engine
