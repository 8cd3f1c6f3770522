#include "platform/analytics/AnalyticsService.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/analytics/Analytics.h"
#include "platform/engine/core/CharConv.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/MainThreadDispatcher.h"
#include "platform/engine/storage/Prefs.h"

namespace analytics {

namespace {

std::filesystem::path g_dataDir;

std::filesystem::path EventLogFolder() {
  if (!g_dataDir.empty()) return g_dataDir;
  const std::filesystem::path& prefs = engine::Prefs::Store().File();
  return prefs.empty() ? std::filesystem::path() : prefs.parent_path();
}

AnalyticsService* Running() {
  return engine::Engine::HasCurrent() ? &engine::Engine::Current().System<AnalyticsService>()
                                      : nullptr;
}

std::optional<double> ParseSeconds(std::string_view text) {
  double v = 0;
  auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
    return std::nullopt;
  return v;
}

}  // namespace

AnalyticsService::AnalyticsService(engine::Engine& engine) : engine_(engine) {
  std::filesystem::path folder = EventLogFolder();
  if (folder.empty()) return;
  std::string problem;
  log_ = EventLog::Open(folder / kEventLogFileName, &problem);
  if (!log_) {
    engine::Log::Error("analytics: {}; events are kept for this run only", problem);
  } else if (!problem.empty()) {
    engine::Log::Warning("analytics: {}", problem);
  }
  if (log_)
    endOfFrame_ = engine_.AddPhaseHandler(engine::Phase::EndOfFrame, [this] { WriteLog(); });
}

AnalyticsService::~AnalyticsService() {
  for (std::thread& t : checks_) t.join();
  if (endOfFrame_) engine_.RemovePhaseHandler(endOfFrame_);
  if (checkPhase_) engine_.RemovePhaseHandler(checkPhase_);
  WriteLog();
}

void AnalyticsService::CheckAndFixDependenciesAsync(
    engine::ObjectHandle owner, std::function<void(DependencyStatus)> onMainThread) {
  // The check works on its own thread, as a platform's would; when its answer is seen is the
  // engine's clock's to say (the latency after the request), so that a scripted run, which
  // simulates that clock, hears back at the same frame every time.
  auto answer = std::make_shared<Answer>();
  const DependencyStatus result = reported_;
  pendingChecks_.push_back(
      {engine_.realtimeSinceStartup() + latency_.count(), owner, std::move(onMainThread), answer});
  if (!checkPhase_)
    checkPhase_ = engine_.AddPhaseHandler(engine::Phase::Input, [this] { PostDueChecks(); });
#ifdef __EMSCRIPTEN__
  // No threads in the browser: the check is answered at once, and seen when it falls due.
  answer->Give(result);
#else
  try {
    checks_.emplace_back([answer, result] { answer->Give(result); });
  } catch (const std::system_error& e) {
    // Without a thread nothing can be checked; the caller still hears back, in the same way.
    engine::Log::Error("analytics: the dependency check cannot start a thread: {}", e.what());
    answer->Give(DependencyStatus::UnavailableOther);
  }
#endif
}

void AnalyticsService::Answer::Give(DependencyStatus s) {
  {
    std::lock_guard lock(mutex);
    status = s;
    ready = true;
  }
  given.notify_all();
}

DependencyStatus AnalyticsService::Answer::Take() {
  std::unique_lock lock(mutex);
  given.wait(lock, [this] { return ready; });
  return status;
}

void AnalyticsService::PostDueChecks() {
  const double now = engine_.realtimeSinceStartup();
  std::vector<PendingCheck> due;
  std::erase_if(pendingChecks_, [&](PendingCheck& c) {
    // Frame steps add up with rounding; a due time that many steps reach counts as reached.
    if (c.due > now + 1e-9) return false;
    due.push_back(std::move(c));
    return true;
  });
  for (PendingCheck& c : due) {
    // The thread has only to report; waiting for it here keeps the frame of the answer fixed.
    const DependencyStatus status = c.answer->Take();
    engine::MainThreadDispatcher::Post(
        [done = std::move(c.deliver), status] {
          if (done) done(status);
        },
        c.owner);
  }
}

void AnalyticsService::SetSessionTimeout(std::chrono::seconds duration) {
  if (duration.count() < 0) {
    engine::Log::Warning("analytics: a session timeout of {} s is not allowed; keeping {} s",
                         duration.count(), sessionTimeout_.count());
    return;
  }
  sessionTimeout_ = duration;
}

void AnalyticsService::LogEvent(std::string_view name) {
  if (!collectionEnabled_) return;
  received_.emplace_back(name);
  if (!log_) return;
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  unwritten_.push_back({now, std::string(name)});
}

void AnalyticsService::WriteLog() {
  if (!log_ || unwritten_.empty()) return;
  std::string problem;
  if (log_->Append(unwritten_, &problem)) {
    writeFailureReported_ = false;
  } else if (!writeFailureReported_) {
    // Once per run of failures: a full disk would otherwise fill the log with the same line.
    writeFailureReported_ = true;
    engine::Log::Error("analytics: {}; those events are kept in memory only", problem);
  }
  unwritten_.clear();
}

std::string AnalyticsService::ApplySetting(std::string_view key, std::string_view value) {
  if (key == "dependency") {
    std::optional<DependencyStatus> s = ParseDependencyStatus(value);
    if (!s)
      return fmt::format(
          "analytics dependency: \"{}\" is not a status; use a name such as Available or "
          "UnavailableOther, or a code from 0 to 7",
          value);
    reported_ = *s;
    return {};
  }
  if (key == "latency") {
    std::optional<double> s = ParseSeconds(value);
    if (!s) return fmt::format("analytics latency: \"{}\" is not a number of seconds >= 0", value);
    latency_ = std::chrono::duration<double>(*s);
    return {};
  }
  return fmt::format("analytics: unknown setting \"{}\"; the settings are dependency and latency",
                     key);
}

// ---------------------------------------------------------------- the calls of Analytics.h

void CheckAndFixDependenciesAsync(engine::ObjectHandle owner,
                                  std::function<void(DependencyStatus)> onMainThread) {
  engine::Engine::Current().System<AnalyticsService>().CheckAndFixDependenciesAsync(
      owner, std::move(onMainThread));
}

void SetAnalyticsCollectionEnabled(bool enabled) {
  engine::Engine::Current().System<AnalyticsService>().SetCollectionEnabled(enabled);
}

bool IsAnalyticsCollectionEnabled() {
  AnalyticsService* s = Running();
  return s ? s->collectionEnabled() : true;
}

void SetSessionTimeoutDuration(std::chrono::seconds duration) {
  engine::Engine::Current().System<AnalyticsService>().SetSessionTimeout(duration);
}

std::chrono::seconds SessionTimeoutDuration() {
  AnalyticsService* s = Running();
  return s ? s->sessionTimeout() : std::chrono::minutes(30);
}

void LogEvent(std::string_view name) {
  engine::Engine::Current().System<AnalyticsService>().LogEvent(name);
}

const std::vector<std::string>& ReceivedEvents() {
  static const std::vector<std::string> kNone;
  AnalyticsService* s = Running();
  return s ? s->received() : kNone;
}

std::string ApplySetting(std::string_view key, std::string_view value) {
  AnalyticsService* s = Running();
  if (!s) return "analytics: no engine is running";
  return s->ApplySetting(key, value);
}

void SetDataDir(std::filesystem::path dir) {
  g_dataDir = std::move(dir);
}

}  // namespace analytics
