// What the kits cost: a frame of 100 vans driving (their handling plus the physics step that
// moves them) in a walled town square, and a route search across a 50 x 50 grid of streets.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/carkit/CarController.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/navigator/RoadGraph.h"

namespace {

using engine::Vector3;

struct Square {
  static constexpr float kHalf = 80;

  explicit Square(int vans) {
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    auto wall = [&](Vector3 at, Vector3 size) {
      engine::GameObject* w = engine.CreateGameObject("Wall");
      w->transform().SetPosition(at);
      w->AddComponent<engine::BoxCollider>()->SetSize(size);
    };
    wall({-kHalf, 0, 0}, {1, 3, 2 * kHalf});
    wall({kHalf, 0, 0}, {1, 3, 2 * kHalf});
    wall({0, 0, -kHalf}, {2 * kHalf, 3, 1});
    wall({0, 0, kHalf}, {2 * kHalf, 3, 1});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> steer(-1, 1), yaw(0, 360);
    const int side = 10;
    for (int i = 0; i < vans; ++i) {
      engine::GameObject* v = engine.CreateGameObject("Van");
      const float x = -kHalf + 10 + static_cast<float>(i % side) * 14;
      const float z = -kHalf + 10 + static_cast<float>(i / side) * 14;
      v->transform().SetPosition({x, 0, z});
      v->transform().SetEulerAngles({0, yaw(rng), 0});
      v->AddComponent<engine::Rigidbody>()->SetMass(1500);
      v->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 4.6f});
      auto* car = v->AddComponent<carkit::CarController>();
      car->input.readDevices = false;
      // Circling at full throttle keeps them running into walls and each other.
      car->HoldInput(1, steer(rng));
    }
    // Up to speed, so that the measured frames have contacts to solve.
    for (int i = 0; i < 120; ++i) engine.Step(1.0 / 60);
  }

  engine::Engine engine;
};

void BM_HundredVansOneFrame(benchmark::State& state) {
  Square square(100);
  for (auto _ : state) square.engine.Step(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HundredVansOneFrame)->Unit(benchmark::kMicrosecond);

void BM_RouteAcrossFiftyByFiftyGrid(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  const navigator::RoadGraph grid = navigator::RoadGraph::Grid(50, 50, 20);
  // Corner to corner: the longest way, every crossing a candidate.
  const Vector3 from{1, 0, 2}, to{49 * 20 - 3, 0, 49 * 20 + 1};
  size_t points = 0;
  for (auto _ : state) {
    navigator::Route r = grid.Plan(from, to);
    points = r.points.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_RouteAcrossFiftyByFiftyGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
