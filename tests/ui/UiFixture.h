#pragma once
// A live engine on a 1920x1080 screen with helpers to build small canvases and to move fingers.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/LogLines.h"

namespace engine::testing {

using LogCapture = kctest::LogLines;

class UiTest : public ::testing::Test {
 protected:
  UiTest() { Screen::SetResolution(1920, 1080); }
  ~UiTest() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }

  // With the default scaler a canvas unit is a screen pixel on this screen.
  Canvas* MakeCanvas(const std::string& name, int sortOrder = 0) {
    GameObject* go = engine.CreateGameObject(name);
    go->AddComponent<RectTransform>();
    go->AddComponent<CanvasScaler>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetSortOrder(sortOrder);
    return canvas;
  }
  // Centred on its parent by default.
  RectTransform* MakeRect(Transform& parent, const std::string& name, Vector2 position,
                          Vector2 size) {
    GameObject* go = engine.CreateGameObject(name, &parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }
  Button* MakeButton(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                     int* clicks) {
    RectTransform* rt = MakeRect(parent, name, position, size);
    rt->gameObject().AddComponent<Image>();
    auto* b = rt->gameObject().AddComponent<Button>();
    b->onClick.Add(clicks, name, [clicks] { ++*clicks; });
    return b;
  }

  void Down(Vector2 at, int finger = 1) {
    Input::InjectFinger(finger, Input::Finger::Down, at.x, at.y);
  }
  void Move(Vector2 at, int finger = 1) {
    Input::InjectFinger(finger, Input::Finger::Move, at.x, at.y);
  }
  void Up(Vector2 at, int finger = 1) {
    Input::InjectFinger(finger, Input::Finger::Up, at.x, at.y);
  }
  // Down, then up at the same place a frame later, each seen by a frame.
  void Tap(Vector2 at) {
    Down(at);
    Frames();
    Up(at);
    Frames();
  }
  // Down at from, one move a frame in equal steps to to, then up there; no pause before lifting.
  void Drag(Vector2 from, Vector2 to, int steps) {
    Down(from);
    Frames();
    for (int i = 1; i <= steps; ++i) {
      Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Frames();
    }
    Up(to);
    Frames();
  }

  Engine engine;
};

}  // namespace engine::testing
