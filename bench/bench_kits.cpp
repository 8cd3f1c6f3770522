// What the kits cost: a frame of 100 vans driving (their handling plus the physics step that
// moves them) in a walled town square, a route search across a 50 x 50 grid of streets, and a
// frame of the mini-map and its route following a rider through a town of streets and blocks.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/carkit/CarController.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/navigator/MiniMap.h"
#include "platform/navigator/PlayerMarker.h"
#include "platform/navigator/RoadGraph.h"
#include "platform/navigator/RouteGuide.h"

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

// The play scene's map as a headless frame sees it: a 12 x 12 grid of streets 40 m apart with a
// building block in every square, heading-up, and the route to the far corner. The rider moves
// every frame (as on a ride), or stands still (as in the kitchen or at a customer).
void BM_MiniMapFrame(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Screen::SetResolution(1920, 1080);
  const bool moving = state.range(0) != 0;
  engine::Engine e;
  engine::GameObject* canvas = e.CreateGameObject("Canvas");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::CanvasScaler>();
  canvas->AddComponent<engine::Canvas>();
  navigator::MiniMap* map = navigator::MiniMap::Create(canvas->transform(), 360);
  map->worldSpan = 160;
  map->rotateWithMarker = true;
  map->roads = std::make_shared<navigator::RoadGraph>(navigator::RoadGraph::Grid(12, 12, 40));
  for (int x = 0; x < 11; ++x)
    for (int z = 0; z < 11; ++z)
      map->blocks.push_back(
          {{40.0f * static_cast<float>(x) + 20, 0, 40.0f * static_cast<float>(z) + 20},
           {28, 28},
           static_cast<float>((x + z) % 3) * 10});
  auto* guide = e.CreateGameObject("Navigator")->AddComponent<navigator::RouteGuide>();
  guide->map = map;
  guide->edgeWidth = 4;
  guide->SetTargetPoint(440, 0, 440);
  engine::GameObject* rider = e.CreateGameObject("Rider");
  rider->transform().SetPosition({3, 0, 100});
  map->SetMarker(rider->AddComponent<navigator::PlayerMarker>());
  for (int i = 0; i < 5; ++i) e.Step(1.0 / 60);
  float z = 100;
  for (auto _ : state) {
    if (moving) {
      // Up a street at 15 m/s, turning a little, and back again.
      z = z > 400 ? 100 : z + 0.25f;
      rider->transform().SetPosition({3, 0, z});
      rider->transform().SetEulerAngles({0, z * 0.1f, 0});
    }
    e.Step(1.0 / 60);
  }
  state.counters["blocks"] = map->blocksShown();
  state.counters["route_points"] = static_cast<double>(guide->path().size());
}
BENCHMARK(BM_MiniMapFrame)->Arg(1)->Arg(0)->ArgName("moving")->Unit(benchmark::kMicrosecond);

}  // namespace
