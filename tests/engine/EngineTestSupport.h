#pragma once
// Shared by the engine core tests: a fresh engine per test at the headless frame step, and a
// capture of log lines so that a test can check that bad input was reported.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "tests/support/LogLines.h"

namespace engine::testing {

inline constexpr double kFrame = 1.0 / 60.0;

using LogCapture = kctest::LogLines;

class EngineTest : public ::testing::Test {
 protected:
  // Teardown runs OnDisable and OnDestroy: the engine goes while everything the test's
  // behaviours write into still exists.
  void TearDown() override { engine_.reset(); }

  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  GameObject* Make(std::string name, Transform* parent = nullptr) {
    return engine_->CreateGameObject(std::move(name), parent);
  }
  Engine& engine() { return *engine_; }
  // A fresh engine at frame 0, for a table whose cases count frames from the start.
  void RestartEngine() {
    engine_.reset();
    engine_ = std::make_unique<Engine>();
  }

  // What behaviours under test record, declared first so that it outlives the engine.
  std::vector<std::string> trace;
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

}  // namespace engine::testing
