/*
 * Time moves only when a test steps the engine, in fixed frames of a sixtieth of a second, so
 * results do not depend on the machine's speed. A test builds its scene with the helpers, injects
 * input, steps frames and then reads the scene or the log.
 */
#pragma once
// A live engine on a 1920x1080 screen (a canvas unit is a pixel), a log listener, and the small
// scene pieces the kits' tests share: a canvas, a main camera, a van and a motorbike.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CircleCollider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/LogLines.h"

namespace kits_test {

using engine::Vector2;
using engine::Vector3;

inline constexpr double kFrame = 1.0 / 60.0;

using kctest::LogLines;

class KitsTest : public ::testing::Test {
 protected:
  // The resolution is static and outlives the test, so the destructor puts the default back for
  // whatever runs next.
  KitsTest() { engine::Screen::SetResolution(1920, 1080); }
  ~KitsTest() override {
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kFrame);
  }
  // Rounds to the nearest whole frame: 0.5 s gives 30.5, cut to 30.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
    return engine.CreateGameObject(name, parent);
  }
  // Built on first use and shared from then on, so tests without UI have no canvas.
  engine::Transform& Canvas() {
    if (!canvas_) {
      engine::GameObject* go = Make("Canvas");
      go->AddComponent<engine::RectTransform>();
      go->AddComponent<engine::CanvasScaler>();
      go->AddComponent<engine::Canvas>();
      canvas_ = &go->transform();
    }
    return *canvas_;
  }
  // Each call adds another tagged camera; a test that needs a new view must destroy the old one
  // itself.
  engine::Camera* MainCamera(float yaw, float pitch = 0) {
    engine::GameObject* go = Make("Main Camera");
    go->tag = "MainCamera";
    go->transform().SetEulerAngles({pitch, yaw, 0});
    return go->AddComponent<engine::Camera>();
  }
  // A van facing +z: a 2 m by 4.6 m box body of 1500 kg.
  engine::GameObject* VanBody(const std::string& name, Vector3 at = {}, float yaw = 0) {
    engine::GameObject* van = Make(name);
    van->tag = "Vehicle";
    van->transform().SetPosition(at);
    van->transform().SetEulerAngles({0, yaw, 0});
    auto* rb = van->AddComponent<engine::Rigidbody>();
    rb->SetMass(1500);
    van->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 4.6f});
    return van;
  }
  engine::GameObject* Wall(Vector3 at, Vector3 size) {
    engine::GameObject* w = Make("Wall");
    w->transform().SetPosition(at);
    w->AddComponent<engine::BoxCollider>()->SetSize(size);
    return w;
  }

  void Key(engine::KeyCode key, bool down) { engine::Input::InjectKey(key, down); }
  void Finger(int id, engine::Input::Finger action, Vector2 at) {
    engine::Input::InjectFinger(id, action, at.x, at.y);
  }

  // The log is declared before the engine, so it is built first and destroyed last.
  LogLines log;
  engine::Engine engine;

 private:
  engine::Transform* canvas_ = nullptr;
};

// Compares the straight distance, not each axis. A coordinate that is not a number fails, because
// the comparison is then false.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 e, float tolerance) {
  if (Vector3::Distance(a, e) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << "), expected (" << e.x << ", " << e.y
         << ", " << e.z << ") within " << tolerance;
}

// The result is not normalized; dropping the height can shorten it.
inline Vector3 Flat(Vector3 v) {
  return {v.x, 0, v.z};
}

}  // namespace kits_test
