/*
 * Turns game events into flat names and passes them to analytics. Starting the service runs an
 * asynchronous dependency check; success enables collection, sets the ready flag and schedules
 * four delayed events about the ad-unit ids. Until that flag is set, names collect in a list that
 * a delayed flush empties; afterwards they go out at once. The ad facade supplies the ids and a
 * switch for echoing names to the log.
 */
#include "game/services/FirebaseManager.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "game/services/TimerTask.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/content/Content.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Ref.h"

namespace game {

namespace {
// Key shared by Invoke and CancelInvoke; both must use the same one, or the cancel misses its
// calls.
constexpr const char* kPendingLogger = "PendingLogger";
constexpr float kPendingDelay = 5.f;
constexpr size_t kIdTail = 7;
}  // namespace

// Initialized at compile time, so it is ready even for code that runs during static
// initialization.
constinit const FirebaseManager::WhitespacePattern FirebaseManager::sWhitespace{};

// Copies alternating stretches of text and whitespace: "Level  3" with "_" gives "Level_3".
// Leading or trailing whitespace yields a replacement too, and empty input appends nothing.
void FirebaseManager::WhitespacePattern::AppendReplaced(std::string& out, std::string_view input,
                                                        std::string_view replacement) const {
  size_t i = 0;
  while (i < input.size()) {
    size_t run = i;
    while (run < input.size() && !IsSpace(input[run])) ++run;
    out.append(input.substr(i, run - i));
    if (run == input.size()) break;
    out.append(replacement);
    while (run < input.size() && IsSpace(input[run])) ++run;
    i = run;
  }
}

// The base runs first to settle which copy is kept. The build kind is read once here, so until
// then the logger behaves as in a release build.
void FirebaseManager::Awake() {
  GenericSingletonClass::Awake();
  isDebugBuild = engine::Application::isDevelopmentBuild();
}

std::string FirebaseManager::EventName(std::string_view scene, std::string_view eventLog,
                                       int value) const {
  std::string name;
  // Replacing a run with one "_" never lengthens a part, and a non-negative int has at most ten
  // digits, so the name fits without regrowing.
  name.reserve(scene.size() + eventLog.size() + 11);
  sWhitespace.AppendReplaced(name, scene, "_");
  sWhitespace.AppendReplaced(name, eventLog, "_");
  if (value >= 0) name.append(fmt::format_int(value).c_str());
  return name;
}

void FirebaseManager::LogFirebaseEvent(const std::string& scene, const std::string& eventLog,
                                       int value) {
  std::string name = EventName(scene, eventLog, value);
  if (!firebaseInitialized) {
    LogsPending.push_back(std::move(name));
    // Every early event schedules its own flush, and the first to run takes the whole list. With
    // events at 0 s and 2 s, the flush at 5 s sends both and cancels the one due at 7 s.
    Invoke(kPendingLogger, kPendingDelay, [this] { PendingLogger(); });
    return;
  }
  Send(name);
}

// The cancel has to precede the Invoke below, which uses the same key and would otherwise be
// dropped with the rest.
void FirebaseManager::PendingLogger() {
  // The call that is running is already spent; this drops the ones later events scheduled.
  CancelInvoke(kPendingLogger);
  if (!firebaseInitialized) Invoke(kPendingLogger, kPendingDelay, [this] { PendingLogger(); });
  std::vector<std::string> batch;
  // Emptying the member before sending means a name queued during the loop lands in the fresh list
  // and cannot invalidate the iteration.
  batch.swap(LogsPending);
  for (const std::string& name : batch) Send(name);
}

void FirebaseManager::Send(const std::string& name) {
  analytics::LogEvent(name);
  // A development build skips the facade lookup, which otherwise creates the facade if no scene
  // holds one.
  if (isDebugBuild || GenericSingletonClass<TavrinSDK>::Instance()->enableDebugger)
    engine::Log::Warning("{}", name);
}

void FirebaseManager::InstantiateFirebase() {
  if (isDebugBuild) engine::Log::Info("TN>> Firebase initialization start");
  // Bound to this component: a result that arrives after it is gone is dropped.
  analytics::CheckAndFixDependenciesAsync(handle(), [this](analytics::DependencyStatus status) {
    // Stored for failures as well, so the described field shows why the service did not start.
    dependencyStatus = status;
    if (status == analytics::DependencyStatus::Available) {
      InitializeFirebase();
    } else {
      engine::Log::Error("Could not resolve all Firebase dependencies: {}",
                         analytics::DependencyStatusName(status));
    }
  });
}

// Reached only after the dependency check passes. Names queued earlier are not sent from here;
// they wait for their scheduled flush.
void FirebaseManager::InitializeFirebase() {
  analytics::SetAnalyticsCollectionEnabled(true);
  analytics::SetSessionTimeoutDuration(std::chrono::minutes(30));
  firebaseInitialized = true;
  LogsIds();
  engine::Log::Info("TN>> Firebase Initialized");
}

void FirebaseManager::LogsIds() {
  using IdGetter = std::string (*)(TavrinSDK&);
  // The getters are captureless lambdas, which convert to plain function pointers and let the
  // table be constexpr. Each kind views a literal, so tasks can copy a unit and keep it.
  struct Unit {
    float delay;
    std::string_view kind;
    IdGetter id;
  };
  static constexpr std::array<Unit, 4> kUnits{{
      {10.f, "banner_", [](TavrinSDK& s) { return std::string(s.GetAdmobBannerId()); }},
      {11.f, "inter_", [](TavrinSDK& s) { return std::string(s.GetAdmobInterId()); }},
      {12.f, "reward_", [](TavrinSDK& s) { return std::string(s.GetAdmobRewardId()); }},
      {13.f, "appopen_", [](TavrinSDK& s) { return std::string(s.GetAdmobAppOpenId()); }},
  }};
  // The list outlives scenes and components; a task must not reach a logger that has gone.
  engine::Ref<FirebaseManager> self(this);
  for (const Unit& unit : kUnits) {
    TimerTask task;
    task.Delay = unit.delay;
    task.IsRepeatble = false;
    task.Task = [self, unit] {
      FirebaseManager* logger = self.get();
      if (!logger) return;
      // Read when the task runs, so an id set in the meantime is the one reported.
      std::string id = unit.id(*GenericSingletonClass<TavrinSDK>::Instance());
      // The value 0 is not negative, so it is appended: a banner id ending in /1000000001 is
      // reported as "admob_banner_00000010".
      logger->LogFirebaseEvent("", StringConcat("admob_", unit.kind, id), 0);
    };
    TaskHandler::AddTask(std::move(task));
  }
}

// The replacement is inserted literally, without regex group references. The reserve is only a
// starting size; a longer replacement makes the string grow.
std::string FirebaseManager::ReplaceWhitespace(const std::string& input,
                                               const std::string& replacement) {
  std::string out;
  out.reserve(input.size());
  sWhitespace.AppendReplaced(out, input, replacement);
  return out;
}

void FirebaseManager::DebugLog(const std::string& s) {
  engine::Log::Info("{}", s);
}

std::string FirebaseManager::StringConcat(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b);
  return out;
}

std::string FirebaseManager::StringConcat(std::string_view a, std::string_view b,
                                          std::string_view c) {
  if (c.size() < kIdTail) {
    engine::Log::Warning(
        "TN>> ad-unit id \"{}\" for {}{} is shorter than seven characters; the event carries all "
        "of it (the ids are set in {}, /ads/units)",
        c, a, b, (engine::ContentDir() / "settings.json").string());
  } else {
    // Narrows the view without copying: a 38-character id is cut at position 31, and one of
    // exactly seven stays whole.
    c = c.substr(c.size() - kIdTail);
  }
  std::string out = StringConcat(a, b);
  out.append(c);
  return out;
}

void FirebaseManager::Describe(engine::TypeBuilder<FirebaseManager>& t) {
  t.Op("LogFirebaseEvent", &FirebaseManager::LogFirebaseEvent)
      .Op("InstantiateFirebase", &FirebaseManager::InstantiateFirebase)
      .Op("ReplaceWhitespace", &FirebaseManager::ReplaceWhitespace)
      .Op("LogsIds", &FirebaseManager::LogsIds)
      .Op("DebugLog", &FirebaseManager::DebugLog)
      .Field("isDebugBuild", &FirebaseManager::isDebugBuild)
      // A list reads as how many names wait; the names themselves go out with the flush.
      .Getter("LogsPending",
              [](const FirebaseManager& m) { return static_cast<int64_t>(m.LogsPending.size()); })
      .Field("dependencyStatus", &FirebaseManager::dependencyStatus)
      .Field("firebaseInitialized", &FirebaseManager::firebaseInitialized)
      .Field("topic", &FirebaseManager::topic)
      .Getter("sWhitespace", [](const FirebaseManager&) { return std::string("\\s+"); });
}

}  // namespace game
