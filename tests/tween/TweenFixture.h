#pragma once
// A running engine at the headless frame step, a log listener, and checks for poses.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Math.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"
#include "tests/support/LogLines.h"

namespace tween {

inline constexpr double kFrame = 1.0 / 60.0;

using kctest::LogLines;

class TweenTest : public ::testing::Test {
 protected:
  engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
    return engine.CreateGameObject(name, parent);
  }
  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine.Step(step);
  }
  size_t Running() {
    auto* s = engine.FindSystem<TweenSystem>();
    return s ? s->runningCount() : 0;
  }

  engine::Engine engine;
  LogLines log;
};

// Two rotations are the same pose when they carry the forward and up axes to the same places;
// that reads far finer than an angle from acos near 1, and q and -q count as one.
inline ::testing::AssertionResult SamePose(engine::Quaternion actual, engine::Quaternion expected,
                                           float tolerance = 1e-4f) {
  using engine::Vector3;
  for (Vector3 axis : {Vector3::forward(), Vector3::up()}) {
    Vector3 a = actual * axis, e = expected * axis;
    if (Vector3::Distance(a, e) > tolerance) {
      return ::testing::AssertionFailure()
             << "axis (" << axis.x << ", " << axis.y << ", " << axis.z << ") goes to (" << a.x
             << ", " << a.y << ", " << a.z << "), expected (" << e.x << ", " << e.y << ", " << e.z
             << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 e,
                                       float tolerance = 1e-5f) {
  if (engine::Vector3::Distance(a, e) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << "), expected (" << e.x << ", " << e.y
         << ", " << e.z << ")";
}

}  // namespace tween
