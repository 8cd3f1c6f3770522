#pragma once
// A live engine with the SDL window backend on it. The window tests need a display: without one
// they fail and say so, unless KC_NO_DISPLAY_TESTS=1 asks to skip them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/Color32.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/sdl/SdlBackend.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/LogLines.h"

namespace engine::testing {

using WindowLog = kctest::LogLines;

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

  void SetUp() override {
    // A sound card is not what these tests are about; SDL's dummy device pulls from the mixer
    // on a timer all the same.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine_ = std::make_unique<Engine>();
  }
  void TearDown() override {
    SDL_SetEventFilter(nullptr, nullptr);
    backend_.reset();
    engine_.reset();
  }

  // Opens the window over what the test has built. False when there is none (and the test has
  // failed or been skipped).
  bool Open(bool audio = false) {
    SdlBackend::Config config;
    config.width = kWidth;
    config.height = kHeight;
    config.vsync = false;
    config.audio = audio;
    // Off screen is drawn by the same GLES 3 driver, so the pictures are as real.
    config.allowOffscreen = true;
    std::string error;
    backend_ = SdlBackend::Create(*engine_, config, &error);
    if (backend_) {
      // Other tests' windows on the same display take the focus from this one; only the
      // window events a test sends itself count.
      SDL_FlushEvent(SDL_WINDOWEVENT);
      SDL_SetEventFilter(&OnlyOwnWindowEvents, nullptr);
      return true;
    }
    NoDisplay(error);
    return false;
  }
  static void NoDisplay(const std::string& error) {
    const char* skip = std::getenv("KC_NO_DISPLAY_TESTS");
    if (skip && std::string_view(skip) == "1") {
      GTEST_SKIP() << "KC_NO_DISPLAY_TESTS=1: no window: " << error;
    } else {
      ADD_FAILURE() << "the window tests need a display and none could be used: " << error
                    << "\nRun them under xvfb-run (./dev test does), or set KC_NO_DISPLAY_TESTS=1 "
                       "to skip them.";
    }
  }

  // What the tests put in data2 of the window events they send.
  static constexpr Sint32 kOwnEvent = 0x4b43;
  static int OnlyOwnWindowEvents(void*, SDL_Event* e) {
    return e->type != SDL_WINDOWEVENT || e->window.data2 == kOwnEvent;
  }

  // Draws frames; the last one is read back.
  Screenshot Draw(int frames = 1) {
    Screenshot shot;
    for (int i = 0; i < frames; ++i) backend_->RunFrame(i + 1 == frames ? &shot : nullptr);
    return shot;
  }

  GameObject* MakeCamera(Vector3 position, Vector3 target, Color background) {
    GameObject* go = engine_->CreateGameObject("Camera");
    go->tag = "MainCamera";
    go->transform().SetPosition(position);
    go->transform().LookAt(target);
    auto* cam = go->AddComponent<Camera>();
    cam->backgroundColor = background;
    return go;
  }
  Light* MakeSun(Quaternion rotation, Color color, float intensity, bool shadows) {
    GameObject* go = engine_->CreateGameObject("Sun");
    go->transform().SetRotation(rotation);
    auto* l = go->AddComponent<Light>();
    l->color = color;
    l->intensity = intensity;
    l->shadows = shadows;
    return l;
  }
  GameObject* MakeSolid(std::shared_ptr<const Mesh> mesh, Color color, Vector3 position,
                        Vector3 scale) {
    GameObject* go = engine_->CreateGameObject("Solid");
    go->transform().SetPosition(position);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::make_shared<Material>("Solid", color));
    return go;
  }
  // A canvas at one screen pixel per unit.
  Transform* MakeCanvas() {
    GameObject* go = engine_->CreateGameObject("Canvas");
    go->AddComponent<Canvas>();
    return &go->transform();
  }
  // Anchored at the canvas's top-left corner; position is from that corner, y down.
  RectTransform* MakeRect(Transform* parent, const char* name, Vector2 fromTopLeft, Vector2 size) {
    GameObject* go = engine_->CreateGameObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({fromTopLeft.x, -fromTopLeft.y});
    rt->SetSize(size);
    return rt;
  }

  static int Distance(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
  }
  static float Luminance(Color32 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
  static std::string Show(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<SdlBackend> backend_;
};

}  // namespace engine::testing
