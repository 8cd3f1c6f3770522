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

namespace engine::testing {

inline constexpr double kFrame = 1.0 / 60.0;

class LogCapture {
 public:
  LogCapture() {
    handle_ = Log::AddListener([this](LogLevel level, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, std::string(line));
    });
  }
  ~LogCapture() { Log::RemoveListener(handle_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [l, line] : lines_)
      if (l == level) out.push_back(line);
    return out;
  }
  std::vector<std::string> Errors() const { return Lines(LogLevel::Error); }
  std::vector<std::string> Warnings() const { return Lines(LogLevel::Warning); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  int handle_ = 0;
};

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
