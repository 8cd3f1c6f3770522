// What one frame of the engine costs before the game does any work: the walk over behaviours
// with an Update, the routine scheduler, and the frame's fixed parts.

#include <benchmark/benchmark.h>

#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace {

using engine::Behaviour;
using engine::Engine;
using engine::NextFrame;
using engine::Routine;

constexpr double kFrame = 1.0 / 60.0;

class EmptyUpdate : public Behaviour {
  KC_TYPE(EmptyUpdate)
  void Update() override {}
};

// Overrides no per-frame hook, so it should cost a frame nothing.
class Idle : public Behaviour {
  KC_TYPE(Idle)
};

class Looper : public Behaviour {
  KC_TYPE(Looper)
  Routine Loop() {
    for (;;) co_await NextFrame();
  }
};

void QuietLog() {
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);
}

void BM_EmptyFrame(benchmark::State& state) {
  QuietLog();
  Engine e;
  for (auto _ : state) e.Step(kFrame);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithEmptyUpdates(benchmark::State& state) {
  QuietLog();
  Engine e;
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) e.CreateGameObject("Obj")->AddComponent<EmptyUpdate>();
  e.Step(kFrame);  // every Start runs here, outside the measurement
  for (auto _ : state) e.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["components"] = static_cast<double>(n);
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithIdleBehaviours(benchmark::State& state) {
  QuietLog();
  Engine e;
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) e.CreateGameObject("Obj")->AddComponent<Idle>();
  e.Step(kFrame);
  for (auto _ : state) e.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithRoutines(benchmark::State& state) {
  QuietLog();
  Engine e;
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) {
    auto* l = e.CreateGameObject("Obj")->AddComponent<Looper>();
    l->StartCoroutine(l->Loop());
  }
  e.Step(kFrame);
  for (auto _ : state) e.Step(kFrame);
  if (e.runningRoutineCount() != static_cast<size_t>(n)) state.SkipWithError("routines stopped");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Building a chain of objects `depth` deep in one construction scope, each with a behaviour and
// set active as a prefab part is: the activation at the scope's end must cost each object once,
// however deep it stands (items per second stays level as the depth grows).
void BM_ActivateNestedChain(benchmark::State& state) {
  QuietLog();
  const int64_t depth = state.range(0);
  for (auto _ : state) {
    Engine e;
    {
      Engine::ConstructionScope scope(e);
      engine::Transform* parent = nullptr;
      for (int64_t i = 0; i < depth; ++i) {
        engine::GameObject* o = e.CreateGameObject("Part", parent);
        o->AddComponent<Idle>();
        o->SetActive(false);
        o->SetActive(true);
        parent = &o->transform();
      }
    }
    benchmark::DoNotOptimize(e.frameCount());
  }
  state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_ActivateNestedChain)
    ->Arg(32)
    ->Arg(128)
    ->Arg(512)
    ->Arg(2048)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
