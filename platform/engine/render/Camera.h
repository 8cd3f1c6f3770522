#pragma once
// A perspective camera. Every active, enabled camera renders, lowest depth first, so a camera of
// higher depth draws over the others (the close-up clock camera over the main one).

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Matrix4x4.h"
#include "platform/engine/core/Ray.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class Camera : public Behaviour {
  KC_TYPE(Camera)

  enum class ClearFlags { SolidColor, DepthOnly, Nothing };

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color backgroundColor = Color::Hex(0x9fd8f0);  // a bright sky

  // The highest-depth active, enabled camera tagged "MainCamera"; without one, the highest-depth
  // active, enabled camera of any tag; null when none is on.
  static Camera* main();

  // The Screen the camera draws to.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // GL-style view (looking down -z) and projection matrices for the backend.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // Pixels from the bottom-left corner; z is the distance in front of the camera (negative
  // behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // 0..1 across the screen; z as above.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // The point at distance z in front of the camera under the pixel (x, y).
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // From the near plane under the pixel, away from the camera.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const {
    return ScreenPointToRay(Vector3{screen.x, screen.y, 0});
  }

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Camera>& t);

 private:
  struct Lens {
    float fov, zNear, zFar;
  };
  // The settings in use: a field of view outside 1..179, a near plane not above 0 or a far plane
  // not beyond the near one is reported once and replaced.
  Lens lens() const;
  // Camera-local direction (forward is +z) under a viewport point.
  Vector3 LocalDirection(float vx, float vy) const;
  mutable bool reported_ = false;
};

}  // namespace engine
