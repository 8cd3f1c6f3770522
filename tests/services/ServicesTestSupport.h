#pragma once
// A fresh engine per test at the headless frame step, an empty timed-task list, and a capture of
// log lines.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/services/TaskHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace game::testing {

inline constexpr double kFrame = 1.0 / 60.0;

class LogLines {
 public:
  LogLines() {
    handle_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, std::string(line));
    });
  }
  ~LogLines() { engine::Log::RemoveListener(handle_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  std::vector<std::string> At(engine::LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [l, line] : lines_)
      if (l == level) out.push_back(line);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
  int handle_ = 0;
};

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
