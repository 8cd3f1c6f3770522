#pragma once
// Every log line written while it lives, with its level, so a test can check that bad input was
// reported (and that good input was not).

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/Log.h"

namespace kctest {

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
  std::vector<std::string> Warnings() const { return At(engine::LogLevel::Warning); }
  std::vector<std::string> Errors() const { return At(engine::LogLevel::Error); }
  bool Has(engine::LogLevel level, std::string_view part) const {
    for (const std::string& line : At(level))
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // Warnings and errors, in the order they were written.
  std::vector<std::string> Problems() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [l, line] : lines_)
      if (l != engine::LogLevel::Info) out.push_back(line);
    return out;
  }
  // The same, one line each, for a message or a substring match.
  std::string ProblemText() const {
    std::string out;
    for (const std::string& line : Problems()) out += line + "\n";
    return out;
  }
  bool Contains(std::string_view part) const {
    for (const std::string& line : Problems())
      if (line.find(part) != std::string::npos) return true;
    return false;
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

}  // namespace kctest
