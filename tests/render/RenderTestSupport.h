#pragma once
// Shared by the render, animation and audio tests: a fresh headless engine per test and a
// capture of log lines, so that a test can check that bad input was reported.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"

namespace engine::rendertest {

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
  std::vector<std::string> Warnings() const { return Lines(LogLevel::Warning); }
  std::vector<std::string> Errors() const { return Lines(LogLevel::Error); }
  // Warnings and errors together, for checks that only care that something was said.
  std::vector<std::string> Problems() const {
    auto out = Warnings();
    auto e = Errors();
    out.insert(out.end(), e.begin(), e.end());
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  int handle_ = 0;
};

class EngineFixture : public ::testing::Test {
 protected:
  void TearDown() override { engine_.reset(); }
  void Frames(int n, double step = kFrame) {
    for (int i = 0; i < n; ++i) engine_->Step(step);
  }
  GameObject* Make(std::string name, Transform* parent = nullptr) {
    return engine_->CreateGameObject(std::move(name), parent);
  }
  Engine& engine() { return *engine_; }

  LogCapture log;
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << eps << " of (" << b.x
         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace engine::rendertest
