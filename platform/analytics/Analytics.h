#pragma once
// Our analytics SDK: the dependency check, the collection switch, the session timeout and events
// by name. Events go to the event log in the player's data folder (EventLog.h) and to an in-memory
// list for the scripted driver. Each engine has its own service (AnalyticsService.h); these calls
// reach the running engine's. Main thread only, unless said otherwise.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/DependencyStatus.h"
#include "platform/engine/core/Object.h"

namespace analytics {

// Checks the SDK's dependencies on a background thread. `onMainThread` receives the result in a
// later frame through the engine's main-thread dispatcher, the first frame at which the check's
// latency has passed on the engine's real-time clock (simulated in scripted runs, so the same
// script hears back at the same frame every run); it is dropped if `owner` is gone by then, so
// it may use the owner freely.
void CheckAndFixDependenciesAsync(engine::ObjectHandle owner,
                                  std::function<void(DependencyStatus)> onMainThread);

// On at start, as the SDK ships; while off, events are dropped.
void SetAnalyticsCollectionEnabled(bool enabled);
bool IsAnalyticsCollectionEnabled();
// How long the app may stay in the background before a new session starts. 30 minutes at start;
// a negative duration is refused with a warning.
void SetSessionTimeoutDuration(std::chrono::seconds duration);
std::chrono::seconds SessionTimeoutDuration();

// An event without parameters; the name is sent as it is.
void LogEvent(std::string_view name);

// Every event received in this run, in order (empty when no engine runs).
const std::vector<std::string>& ReceivedEvents();

// Settings that let a run play every path of the check:
//   dependency NAME|CODE   what the next checks report (Available, UnavailableOther, 0..7)
//   latency SECONDS        real time, on the engine's clock, a check takes (0 or more)
// Returns an error text naming what is wrong, empty on success.
std::string ApplySetting(std::string_view key, std::string_view value);

// The folder for the event log, read when an engine's service starts. Unset (or empty), the
// folder of the preference store's file is used; with an in-memory preference store too, events
// stay in memory only.
void SetDataDir(std::filesystem::path dir);

}  // namespace analytics
