// What laying out a screenful of UI and finding what a finger touches cost: a shop list of 20
// rows in a masked scroll view, each row a rounded backdrop, a caption and 4 buttons with labels,
// so 200 graphics under one scaled canvas (201 with the scroll view's own).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/icons/Icons.h"

namespace {

using namespace engine;

constexpr int kRows = 20;
constexpr int kButtonsPerRow = 4;  // each row: a backdrop, a caption, 4 buttons with labels = 10

struct Shop {
  Shop() {
    Screen::SetResolution(2400, 1080);
    GameObject* root = engine.CreateGameObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
    canvas = root->AddComponent<Canvas>();
    RectTransform* view = Add(root->transform(), "Scroll");
    view->SetSizeDelta({1600, 900});
    view->gameObject().AddComponent<RectMask>();
    view->gameObject().AddComponent<Image>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    RectTransform* content = Add(view->transform(), "Content");
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, kRows * 120.0f});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    for (int r = 0; r < kRows; ++r) {
      RectTransform* row = Add(content->transform(), "Row " + std::to_string(r));
      row->SetAnchors({0, 1}, {1, 1});
      row->SetPivot({0.5f, 1});
      row->SetSizeDelta({-20, 110});
      row->SetAnchoredPosition({0, -120.0f * static_cast<float>(r)});
      row->gameObject().AddComponent<Image>()->SetCornerRadius(12);
      RectTransform* caption = Add(row->transform(), "Caption");
      caption->SetAnchors({0, 0}, {0.3f, 1});
      caption->SetSizeDelta({0, 0});
      caption->gameObject().AddComponent<Text>("Small Oven");
      for (int b = 0; b < kButtonsPerRow; ++b) {
        RectTransform* br = Add(row->transform(), "Buy " + std::to_string(b));
        br->SetAnchors({0.3f + 0.17f * static_cast<float>(b), 0.1f},
                       {0.45f + 0.17f * static_cast<float>(b), 0.9f});
        br->SetSizeDelta({0, 0});
        br->gameObject().AddComponent<Image>();
        auto* button = br->gameObject().AddComponent<Button>();
        button->onClick.Add(&clicks, "count", [this] { ++clicks; });
        RectTransform* label = Add(br->transform(), "Label");
        label->Stretch();
        label->gameObject().AddComponent<Text>("150");
      }
    }
  }
  ~Shop() { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }
  RectTransform* Add(Transform& parent, const std::string& name) {
    return engine.CreateGameObject(name, &parent)->AddComponent<RectTransform>();
  }
  Engine engine;
  Canvas* canvas;
  int clicks = 0;
};

size_t Widgets(Shop& shop) {
  return shop.engine.System<UISystem>().DrawList().size();
}

void BM_LayoutPass(benchmark::State& state) {
  Shop shop;
  UISystem& ui = shop.engine.System<UISystem>();
  for (auto _ : state) ui.Layout();
  state.counters["widgets"] = static_cast<double>(Widgets(shop));
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndHitTest(benchmark::State& state) {
  Shop shop;
  UISystem& ui = shop.engine.System<UISystem>();
  float x = 500;
  for (auto _ : state) {
    x = x > 1900 ? 500 : x + 37;
    benchmark::DoNotOptimize(ui.Raycast({x, 540}));  // lays out, orders, then tests
  }
  state.counters["widgets"] = static_cast<double>(Widgets(shop));
}
BENCHMARK(BM_LayoutAndHitTest)->Unit(benchmark::kMicrosecond);

// A whole frame with a finger going down or up on a button: input, layout, hit test, click.
void BM_FrameWithTap(benchmark::State& state) {
  Log::SetStderrLevel(LogLevel::Error);
  Shop shop;
  bool down = false;
  for (auto _ : state) {
    Input::InjectFinger(1, down ? Input::Finger::Up : Input::Finger::Down, 1200, 800);
    down = !down;
    shop.engine.Step(1.0 / 60);
  }
  state.counters["clicks"] = shop.clicks;
}
BENCHMARK(BM_FrameWithTap)->Unit(benchmark::kMicrosecond);

// Painting the nineteen icons, which the first canvas of a run waits for before its first frame.
void BM_IconsRegisterAll(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  for (auto _ : state) {
    engine::TextureLibrary::Clear();
    icons::RegisterAll();
  }
  engine::TextureLibrary::Clear();
}
BENCHMARK(BM_IconsRegisterAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
