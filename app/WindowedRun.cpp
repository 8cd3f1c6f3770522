#include "app/WindowedRun.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SdlBackend.h"

namespace app {

int RunWindowed(const Options& o, engine::Engine& engine) {
  engine::SdlBackend::Config config;
  config.width = o.windowWidth;
  config.height = o.windowHeight;
  config.fullscreen = o.fullscreen;
  // A run that ends by itself needs no one to see it, and must not wait for anyone to come back.
  const bool unattended = !o.screenshot.empty() || o.frames > 0;
  config.allowOffscreen = unattended;
  config.suspendOnFocusLoss = !unattended;
  std::string error;
  std::unique_ptr<engine::SdlBackend> backend = engine::SdlBackend::Create(engine, config, &error);
  if (!backend) {
    engine::Log::Error("cannot open the game's window: {}", error);
    return 1;
  }
  engine::Application::SetUrlOpener(&engine::Application::OpenWithDesktop);

  // A screenshot on its own is of the first frame.
  const int frames = !o.screenshot.empty() && o.frames == 0 ? 1 : o.frames;
  int drawn = 0;
  for (;;) {
    const bool last = frames > 0 && drawn + 1 == frames;
    engine::Screenshot shot;
    const auto result = backend->RunFrame(last && !o.screenshot.empty() ? &shot : nullptr);
    if (result == engine::SdlBackend::FrameResult::Quit) break;
    if (result == engine::SdlBackend::FrameResult::Suspended) {
      backend->WaitForEvent(100);
      continue;
    }
    ++drawn;
    if (!last) continue;
    if (!o.screenshot.empty()) {
      if (!shot.WritePng(o.screenshot, &error)) {
        engine::Log::Error("--screenshot: {}", error);
        return 1;
      }
      engine::Log::Info("wrote {} ({}x{}) after {} frames", o.screenshot, shot.width, shot.height,
                        drawn);
    }
    break;
  }
  return 0;
}

}  // namespace app
