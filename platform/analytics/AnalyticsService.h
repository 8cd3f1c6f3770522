#pragma once
// The state behind Analytics.h for one engine: settings, received events, the event log and the
// dependency checks, whose threads are joined when the engine shuts down.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics/DependencyStatus.h"
#include "platform/analytics/EventLog.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Object.h"

namespace analytics {

class AnalyticsService : public engine::EngineSystem {
 public:
  explicit AnalyticsService(engine::Engine& engine);
  ~AnalyticsService() override;

  void CheckAndFixDependenciesAsync(engine::ObjectHandle owner,
                                    std::function<void(DependencyStatus)> onMainThread);
  void SetCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
  bool collectionEnabled() const { return collectionEnabled_; }
  void SetSessionTimeout(std::chrono::seconds duration);
  std::chrono::seconds sessionTimeout() const { return sessionTimeout_; }
  void LogEvent(std::string_view name);
  const std::vector<std::string>& received() const { return received_; }
  std::string ApplySetting(std::string_view key, std::string_view value);

  // Null while events stay in memory only.
  const EventLog* eventLog() const { return log_.get(); }
  // Writes the events logged since the last write; the engine calls it at the end of each frame.
  void WriteLog();

 private:
  DependencyStatus reported_ = DependencyStatus::Available;
  std::chrono::duration<double> latency_{0};
  bool collectionEnabled_ = true;
  std::chrono::seconds sessionTimeout_{std::chrono::minutes(30)};
  std::vector<std::string> received_;
  engine::Engine& engine_;
  int endOfFrame_ = 0;
  // One transaction per frame rather than per event: a flush of the queue may send dozens.
  std::unique_ptr<EventLog> log_;
  std::vector<EventLog::Entry> unwritten_;
  bool writeFailureReported_ = false;

  // A check's answer, given on its thread and taken on the main thread once it falls due.
  struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    bool ready = false;
    DependencyStatus status = DependencyStatus::UnavailableOther;
    void Give(DependencyStatus s);
    DependencyStatus Take();
  };
  struct PendingCheck {
    double due;  // on the engine's real-time clock
    engine::ObjectHandle owner;
    std::function<void(DependencyStatus)> deliver;
    std::shared_ptr<Answer> answer;
  };
  std::vector<PendingCheck> pendingChecks_;
  int checkPhase_ = 0;
  std::vector<std::thread> checks_;
  void PostDueChecks();
};

}  // namespace analytics
