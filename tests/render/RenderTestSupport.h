#pragma once
// Shared by the render, animation and audio tests: the engine tests' fixture with a log capture
// that lives as long as the test, a vector comparison, and a screen put back to its default size.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/core/Math.h"
#include "platform/engine/core/Screen.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::rendertest {

using testing::kFrame;
using testing::LogCapture;

class EngineFixture : public testing::EngineTest {
 protected:
  void TearDown() override {
    testing::EngineTest::TearDown();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }
  LogCapture log;
};

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << eps << " of (" << b.x
         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace engine::rendertest
