#pragma once
// A fresh engine per test at the headless frame step, an empty timed-task list, and a capture of
// log lines.

#include "tests/support/LogLines.h"
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/services/TaskHandler.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace game::testing {

inline constexpr double kFrame = 1.0 / 60.0;

using LogLines = kctest::LogLines;

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() { TaskHandler::tasks.clear(); }
  // The list is static: tasks of one test must not run in the next one's engine.
  ~ServicesTest() override {
    engine_.reset();
    TaskHandler::tasks.clear();
  }

  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  engine::Engine& engine() { return *engine_; }
  TaskHandler* AddHandler(std::string name = "Tasks") {
    return engine_->CreateGameObject(std::move(name))->AddComponent<TaskHandler>();
  }

  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
};

}  // namespace game::testing
