// What stepping many running tweens costs per frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Long enough that no tween lands while the benchmark runs, so every frame steps all of them.
constexpr float kForever = 1e9f;

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < state.range(0); ++i) engine.CreateGameObject("Box");
  for (auto _ : state) engine.Step(kFrame);
}
BENCHMARK(BM_EmptyFrame)->Arg(1000);

void BM_FrameWithMoveTweens(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < state.range(0); ++i) {
    auto* obj = engine.CreateGameObject("Box");
    tween::Tween::Move(obj, {static_cast<float>(i), 1, 0}, kForever).OnComplete([] {});
  }
  for (auto _ : state) engine.Step(kFrame);
  if (engine.System<tween::TweenSystem>().runningCount() != static_cast<size_t>(state.range(0)))
    state.SkipWithError("a tween ended during the run");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithMoveTweens)->Arg(100)->Arg(1000)->Arg(10000);

// Moves of children under a moved parent go through the world-to-local conversion.
void BM_FrameWithChildMoveTweens(benchmark::State& state) {
  engine::Engine engine;
  auto* holder = engine.CreateGameObject("Holder");
  holder->transform().SetPosition({10, 0, 0});
  for (int i = 0; i < state.range(0); ++i) {
    auto* obj = engine.CreateGameObject("Box", &holder->transform());
    tween::Tween::Move(obj, {static_cast<float>(i), 1, 0}, kForever);
  }
  for (auto _ : state) engine.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithChildMoveTweens)->Arg(1000);

void BM_FrameWithFullTurns(benchmark::State& state) {
  engine::Engine engine;
  for (int i = 0; i < state.range(0); ++i) {
    auto* obj = engine.CreateGameObject("Needle");
    tween::Tween::RotateLocal(obj, {-360, 0, 0}, kForever, tween::RotateMode::FullTurn);
  }
  for (auto _ : state) engine.Step(kFrame);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithFullTurns)->Arg(1000);

// Start 1,000 short moves and run the frames until all have landed and called back.
void BM_StartAndLand(benchmark::State& state) {
  engine::Engine engine;
  std::vector<engine::GameObject*> objs;
  for (int i = 0; i < 1000; ++i) objs.push_back(engine.CreateGameObject("Box"));
  int landed = 0;
  for (auto _ : state) {
    for (auto* obj : objs) tween::Tween::Move(obj, {1, 2, 3}, 0.05f).OnComplete([&] { ++landed; });
    for (int f = 0; f < 4; ++f) engine.Step(kFrame);
  }
  if (landed != 1000 * static_cast<int>(state.iterations())) state.SkipWithError("tweens left");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StartAndLand);

}  // namespace
