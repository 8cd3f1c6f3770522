// What a frame costs on the GLES 3 backend at 1280x720: 500 lit meshes with a shadow map and 200
// UI widgets (rounded panels, buttons and labels), the load of a busy town view with the shop
// open. Also the time from nothing to the first frame on screen, and the process's peak memory.
// Needs a display (xvfb-run); llvmpipe's figures are the floor the game must stay playable on.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/sdl/SdlBackend.h"
#include "platform/engine/ui/Text.h"

namespace {

using namespace engine;

// The ground plane counts as one of these, so BuildTown adds kMeshes - 1 = 499 props beside it.
constexpr int kMeshes = 500;
constexpr int kWidgetRows = 20;  // each row: a panel, a caption, 4 buttons with labels = 10

// ru_maxrss is the high-water mark of the whole process and does not fall when memory is freed. A
// benchmark that runs second in the same process therefore reports at least the peak of the one
// before it.
double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BuildTown(Engine& e) {
  RenderSystem& rs = e.System<RenderSystem>();
  rs.environment.fog = true;
  rs.environment.fogStart = 30;
  rs.environment.fogEnd = 70;
  GameObject* cam = e.CreateGameObject("Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 14, -22});
  cam->transform().LookAt({0, 0, 6});
  cam->AddComponent<Camera>();
  GameObject* sun = e.CreateGameObject("Sun");
  sun->transform().SetRotation(Quaternion::Euler(50, -30, 0));
  sun->AddComponent<Light>();

  const Color palette[] = {Color::Hex(0xf08a3c), Color::Hex(0xe25b45), Color::Hex(0x4caf6a),
                           Color::Hex(0xffd166), Color::Hex(0x8d5a3b), Color::Hex(0x6ec6e8)};
  // The props share six materials instead of owning one each, so the 499 renderers refer to only
  // six distinct "Prop" materials.
  std::shared_ptr<Material> materials[6];
  for (int i = 0; i < 6; ++i) materials[i] = std::make_shared<Material>("Prop", palette[i]);
  const Mesh::Primitive kinds[] = {Mesh::Primitive::Box, Mesh::Primitive::Cylinder,
                                   Mesh::Primitive::Cone, Mesh::Primitive::Sphere};
  GameObject* ground = e.CreateGameObject("Ground");
  auto* gr = ground->AddComponent<MeshRenderer>();
  gr->mesh = std::make_shared<const Mesh>(Mesh::Plane(120, 120));
  gr->SetSharedMaterial(std::make_shared<Material>("Ground", Color::Hex(0x9ccc65)));
  // Props fill rows of 25 along x, centred on x = 0 and 2.2 apart, and each full row moves z on by
  // 2.2. For i = 30, gx is 5 and gz is 1, which gives x = -15.4 and z = 2.2. The last prop, i =
  // 498, lands in the twentieth row, which is one short of full.
  for (int i = 0; i < kMeshes - 1; ++i) {
    GameObject* go = e.CreateGameObject("Prop");
    const int gx = i % 25, gz = i / 25;
    go->transform().SetPosition(
        {(static_cast<float>(gx) - 12) * 2.2f, 0.6f, static_cast<float>(gz) * 2.2f});
    // The turn is derived from the index, not from a random source, so each run draws the same
    // picture. For i = 10, 370 % 360 leaves 10 degrees.
    go->transform().SetRotation(Quaternion::Euler(0, static_cast<float>(i * 37 % 360), 0));
    go->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    auto* r = go->AddComponent<MeshRenderer>();
    // Shape and colour cycle at different lengths, 4 and 6, so the pairing repeats after 12 props
    // and neighbours in a row differ in both.
    r->mesh = Mesh::Shared(kinds[i % 4]);
    r->SetSharedMaterial(materials[i % 6]);
  }
}

// Adds a bare rectangle under the parent; the caller puts the Image or Text on it. The anchors are
// fractions of the parent's area, so a nested widget is placed relative to its row or button, not
// to the screen.
RectTransform* Widget(Engine& e, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                      Vector2 size) {
  GameObject* go = e.CreateGameObject("Widget", parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetSizeDelta(size);
  return rt;
}

void BuildShop(Engine& e) {
  GameObject* root = e.CreateGameObject("Canvas");
  root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1280, 720});
  for (int r = 0; r < kWidgetRows; ++r) {
    // Rows are stacked from the top down, each a twentieth of the canvas high. Row 0 spans 0.95 to
    // 1 and row 19 spans 0 to 0.05, so changing kWidgetRows rescales the rows to fill the same
    // height.
    const float top = 1 - static_cast<float>(r) / kWidgetRows, bottom = top - 1.0f / kWidgetRows;
    RectTransform* row = Widget(e, &root->transform(), {0.1f, bottom}, {0.9f, top}, {0, -4});
    row->gameObject().AddComponent<Image>(Color::Hex(0xfff4e0, 0.9f))->SetCornerRadius(10);
    RectTransform* caption = Widget(e, &row->transform(), {0, 0}, {0.3f, 1}, {0, 0});
    caption->gameObject().AddComponent<Text>("Small Oven")->SetFontSize(20);
    for (int b = 0; b < 4; ++b) {
      // The buttons share what the caption leaves, from 0.3 rightwards. The pitch of 0.175 against
      // a width of 0.16 leaves a gap of 0.015; the fourth button runs from 0.825 to 0.985 and
      // stays inside the row.
      const float l = 0.3f + 0.175f * static_cast<float>(b);
      RectTransform* button = Widget(e, &row->transform(), {l, 0.1f}, {l + 0.16f, 0.9f}, {0, 0});
      button->gameObject().AddComponent<Image>(Color::Hex(0xe8553d))->SetCornerRadius(12);
      RectTransform* label = Widget(e, &button->transform(), {0, 0}, {1, 1}, {0, 0});
      label->gameObject().AddComponent<Text>("150")->SetFontSize(18);
    }
  }
}

// Both benchmarks open their window here, so they measure under the same settings. Callers test
// the result for null and report the text in error.
std::unique_ptr<SdlBackend> OpenWindow(Engine& e, std::string* error) {
  SdlBackend::Config config;
  config.width = 1280;
  config.height = 720;
  config.vsync = false;  // measure the work, not the display's rate
  config.audio = false;
  config.allowOffscreen = true;
  return SdlBackend::Create(e, config, error);
}

void BM_Frame500MeshesAnd200Widgets(benchmark::State& state) {
  Log::SetStderrLevel(LogLevel::Error);
  // The engine is declared before the backend that is created on it, so on leaving the function
  // the backend is destroyed first.
  Engine e;
  BuildTown(e);
  BuildShop(e);
  std::string error;
  auto backend = OpenWindow(e, &error);
  if (!backend) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  for (int i = 0; i < 3; ++i) backend->RunFrame();  // uploads and first layouts
  for (auto _ : state) {
    backend->RunFrame();
    glFinish();  // llvmpipe draws lazily; the frame is only done once it has
  }
  const GlRenderer::Stats& s = backend->renderer().stats();
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["ui_batches"] = s.uiBatches;
  state.counters["triangles"] = s.triangles;
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
// The short frames are repeated until at least three seconds have been measured, which evens out
// single slow ones.
BENCHMARK(BM_Frame500MeshesAnd200Widgets)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// From an empty process state to the first frame shown: SDL, window, context, shaders, font
// atlas, the scene's uploads.
void BM_StartupToFirstFrame(benchmark::State& state) {
  Log::SetStderrLevel(LogLevel::Error);
  for (auto _ : state) {
    // The clock starts before the engine exists, so building both scenes is part of the figure
    // along with opening the window.
    const auto start = std::chrono::steady_clock::now();
    Engine e;
    BuildTown(e);
    BuildShop(e);
    std::string error;
    auto backend = OpenWindow(e, &error);
    if (!backend) {
      state.SkipWithError(("no window: " + error).c_str());
      // SkipWithError does not leave the loop by itself, so the return is needed before the null
      // backend is used.
      return;
    }
    backend->RunFrame();
    glFinish();
    // The time is taken here, while the engine and backend are still alive, so tearing them down
    // at the end of the iteration is not counted.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_rss_MB"] = PeakMegabytes();
}
// UseManualTime makes the library report the value given to SetIterationTime. The count is fixed
// at five because each iteration builds the engine, scenes and window anew.
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
