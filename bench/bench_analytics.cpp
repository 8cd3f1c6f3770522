// What one analytics event costs the caller: on the ready path (name, SDK list, event log) and
// on the queued path (name, queue, delayed flush), and the whitespace rule against std::regex.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TavrinSDK.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using game::FirebaseManager;
using game::GenericSingletonClass;

// Events pile up in the SDK's received list and the queue; a fresh engine every batch keeps the
// memory flat without timing the rebuild.
constexpr int64_t kBatch = 4096;

class Rig {
 public:
  explicit Rig(bool withLogFile) {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    engine::Application::SetDevelopmentBuild(false);
    if (withLogFile) {
      std::string pattern = (fs::temp_directory_path() / "kc-bench-analytics-XXXXXX").string();
      dir_ = mkdtemp(pattern.data());
    }
    analytics::SetDataDir(dir_);
    Reset();
  }
  ~Rig() {
    engine_.reset();
    analytics::SetDataDir({});
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  void Reset() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    GenericSingletonClass<game::TavrinSDK>::Instance();
    logger = GenericSingletonClass<FirebaseManager>::Instance();
    analytics::LogEvent("warm-up");  // opens the event log outside the timing
  }
  engine::Engine& engine() { return *engine_; }
  FirebaseManager* logger = nullptr;

 private:
  fs::path dir_;
  std::unique_ptr<engine::Engine> engine_;
};

// range(0) events a frame; the frame steps are timed too, since the event log is written at the
// end of each frame.
void Run(benchmark::State& state, Rig& rig, bool ready) {
  rig.logger->FirebaseInitialized(ready);
  const std::string scene = "GP", event = "LevelStarted_Level_";
  const int64_t perFrame = state.range(0);
  int64_t n = 0;
  for (auto _ : state) {
    rig.logger->LogFirebaseEvent(scene, event, static_cast<int>(n % 20));
    if (++n % perFrame == 0) rig.engine().Step(1.0 / 60.0);
    if (n % kBatch == 0) {
      state.PauseTiming();
      rig.Reset();
      rig.logger->FirebaseInitialized(ready);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(n);
}

void BM_LogFirebaseEvent_Ready(benchmark::State& state) {
  Rig rig(false);
  Run(state, rig, true);
}
BENCHMARK(BM_LogFirebaseEvent_Ready)->Arg(1)->Arg(16);

void BM_LogFirebaseEvent_ReadyWithEventLogFile(benchmark::State& state) {
  Rig rig(true);
  Run(state, rig, true);
}
BENCHMARK(BM_LogFirebaseEvent_ReadyWithEventLogFile)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond);

// Queued events are flushed by the delayed call 5 s on, after the batch's frames, so this is the
// cost of queueing and scheduling alone.
void BM_LogFirebaseEvent_Queued(benchmark::State& state) {
  Rig rig(false);
  Run(state, rig, false);
}
BENCHMARK(BM_LogFirebaseEvent_Queued)->Arg(1)->Arg(16);

const std::string kSpaced = "Buy  Small\tOven From The Shop";

void BM_ReplaceWhitespace_Scanner(benchmark::State& state) {
  Rig rig(false);
  for (auto _ : state) benchmark::DoNotOptimize(rig.logger->ReplaceWhitespace(kSpaced, "_"));
}
BENCHMARK(BM_ReplaceWhitespace_Scanner);

// For comparison only: the same rule as a regular expression built once.
void BM_ReplaceWhitespace_StdRegex(benchmark::State& state) {
  static const std::regex kWhitespace("\\s+");
  for (auto _ : state) benchmark::DoNotOptimize(std::regex_replace(kSpaced, kWhitespace, "_"));
}
BENCHMARK(BM_ReplaceWhitespace_StdRegex);

}  // namespace
