#include "app/WebRun.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DriverCommands.h"
#include "app/ScriptDriver.h"
#include "app/WindowedRun.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/sdl/SdlBackend.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/RectTransform.h"

namespace app {

namespace {

// app/web/pre.js keeps the page's side of each of these. (No comments inside: each body
// becomes one line of JavaScript.)
// clang-format off
EM_JS(void, KcWebSyncSaves, (), {
  if (Module["kcSaves"]) Module["kcSaves"].sync("write");
});
EM_JS(void, KcWebOpenLink, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});
EM_JS(int, KcWebViewportWidth, (), { return window.innerWidth | 0; });
EM_JS(int, KcWebViewportHeight, (), { return window.innerHeight | 0; });
EM_JS(void, KcWebStarted, (), {
  if (Module["kcStarted"]) Module["kcStarted"]();
});
EM_JS(void, KcWebEnded, (int code), {
  if (Module["kcEnded"]) Module["kcEnded"](code);
});
// clang-format on

struct BrowserRun {
  Options options;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::SdlBackend> backend;
  std::unique_ptr<WindowedLoop> loop;
  // The back gesture arrives between frames: pressed for one frame, let go on the next.
  enum class Back { None, Press, Release } back = Back::None;
  // Answers the page's questions about the game (kcPrint): the driver's prints, nothing else.
  std::ostringstream printed;
  std::unique_ptr<ScriptDriver> driver;
  std::string answer;
};

// Where an object's rectangle is on the canvas, in drawing-buffer pixels from the top left:
// {"where":{"x":..,"y":..,"w":..,"h":..}}, for a test's finger to find a button; for an object
// without one, its position in the world.
std::string PrintWhere(engine::Engine& engine, const std::vector<std::string>& a,
                       nlohmann::ordered_json* out) {
  if (a.size() != 1) return "print where expects: print where Root/Child/Object";
  engine::GameObject* obj = engine.FindByPath(a[0]);
  if (!obj) return "no object at \"" + a[0] + "\"";
  auto* rt = obj->GetComponent<engine::RectTransform>();
  if (!rt) {
    // A scene object: where it stands in the world.
    const engine::Vector3 p = obj->transform().position();
    (*out)["where"] = {{"position", {p.x, p.y, p.z}}, {"active", obj->activeInHierarchy()}};
    return {};
  }
  engine::Vector3 c[4];
  rt->GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const float height = static_cast<float>(engine::Screen::height());
  (*out)["where"] = {{"x", x0},
                     {"y", height - y1},
                     {"w", x1 - x0},
                     {"h", y1 - y0},
                     {"active", obj->activeInHierarchy()}};
  return {};
}

BrowserRun* g_run = nullptr;

void Tick(void* arg) {
  auto* run = static_cast<BrowserRun*>(arg);
  if (!run->backend->suspended()) {
    if (run->back == BrowserRun::Back::Press) {
      engine::Input::InjectKey(engine::KeyCode::Back, true);
      run->back = BrowserRun::Back::Release;
    } else if (run->back == BrowserRun::Back::Release) {
      engine::Input::InjectKey(engine::KeyCode::Back, false);
      run->back = BrowserRun::Back::None;
    }
  }
  if (run->loop->Tick()) return;
  emscripten_cancel_main_loop();
  engine::Log::Info("the game ended (code {})", run->loop->exitCode());
  KcWebEnded(run->loop->exitCode());
}

EM_BOOL OnContextLost(int, const void*, void* arg) {
  engine::Log::Warning("window: the WebGL context was lost; waiting for it to come back");
  static_cast<BrowserRun*>(arg)->backend->SetGpuLost(true);
  return EM_TRUE;  // prevents the default, which is what lets the browser restore it
}

EM_BOOL OnContextRestored(int, const void*, void* arg) {
  engine::Log::Info("window: the WebGL context is back; rebuilding what the GPU held");
  static_cast<BrowserRun*>(arg)->backend->SetGpuLost(false);
  return EM_TRUE;
}

}  // namespace

void InstallBrowserSaves() {
  engine::PrefsStore::SetWrittenHook([](const std::filesystem::path&) { KcWebSyncSaves(); });
}

int RunInBrowser(const Options& o, std::unique_ptr<engine::Engine> engine,
                 std::string_view firstScene) {
  auto run = std::make_unique<BrowserRun>();
  run->options = o;
  run->engine = std::move(engine);
  engine::SdlBackend::Config config;
  // The canvas fills the page; SDL follows the page's size from here on.
  config.width = KcWebViewportWidth() > 0 ? KcWebViewportWidth() : o.windowWidth;
  config.height = KcWebViewportHeight() > 0 ? KcWebViewportHeight() : o.windowHeight;
  // Another window taking the focus leaves the tab playing; a hidden tab stops it (SDL tells
  // the page's visibility as the window being hidden).
  config.suspendOnFocusLoss = false;
  std::string error;
  run->backend = engine::SdlBackend::Create(*run->engine, config, &error);
  if (!run->backend) {
    engine::Log::Error("cannot open the game's canvas: {}", error);
    return 1;
  }
  run->engine->LoadScene(firstScene);
  // A new tab, without a way back into the game's page (noopener; the browser then tells
  // nothing of whether it opened, so the link counts as opened).
  engine::Application::SetUrlOpener([](const std::string& url) {
    KcWebOpenLink(url.c_str());
    return true;
  });
  run->loop = std::make_unique<WindowedLoop>(run->options, *run->backend);
  run->driver = std::make_unique<ScriptDriver>(*run->engine, o.step, run->printed);
  AddPlatformCommands(*run->driver);
  run->driver->AddPrint("where", [e = run->engine.get()](const std::vector<std::string>& a,
                                                         nlohmann::ordered_json* out) {
    return PrintWhere(*e, a, out);
  });
  emscripten_set_webglcontextlost_callback("#canvas", run.get(), EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback("#canvas", run.get(), EM_FALSE, OnContextRestored);
  g_run = run.release();
  KcWebStarted();
  // Paced by the display; never returns (the page owns the loop from here on).
  emscripten_set_main_loop_arg(Tick, g_run, 0, EM_TRUE);
  return 0;
}

}  // namespace app

// The page's back gesture (history) comes here; the game reads it as the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void kc_web_back() {
  if (app::g_run && app::g_run->back == app::BrowserRun::Back::None)
    app::g_run->back = app::BrowserRun::Back::Press;
}

// kcPrint on the page: one of the driver's prints ("prefs", "scene", "value T.f", "where PATH"),
// as its JSON line, or {"error":...}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kc_web_print(const char* what) {
  auto* run = app::g_run;
  if (!run) return R"({"error":"the game is not running"})";
  run->printed.str({});
  const std::string error = run->driver->RunLine(std::string("print ") + (what ? what : ""));
  run->answer = error.empty() ? run->printed.str() : nlohmann::json{{"error", error}}.dump();
  return run->answer.c_str();
}
