/*
 * Runs the engine in an SDL window, either freely or under a driver script. Both ways open the
 * window first, give up with code 1 if that fails, and then load the first scene. The free run
 * repeats WindowedLoop::Tick until it returns false; the scripted run hands the driver a function
 * that draws one frame, so the script decides when frames happen. The backend belongs to the
 * running function, and the loop or driver only borrows it.
 */
#include "app/WindowedRun.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/DriverCommands.h"
#include "app/ScriptDriver.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/sdl/SdlBackend.h"

namespace app {

namespace {

// A run that ends by itself needs no one to see it, and must not wait for anyone to come back.
std::unique_ptr<engine::SdlBackend> OpenWindow(const Options& o, engine::Engine& engine,
                                               bool unattended) {
  engine::SdlBackend::Config config;
  config.width = o.windowWidth;
  config.height = o.windowHeight;
  config.fullscreen = o.fullscreen;
  config.allowOffscreen = unattended;
  config.suspendOnFocusLoss = !unattended;
  std::string error;
  std::unique_ptr<engine::SdlBackend> backend = engine::SdlBackend::Create(engine, config, &error);
  if (!backend) engine::Log::Error("cannot open the game's window: {}", error);
  return backend;
}

}  // namespace

// The options are kept by reference and must outlive the loop. A frame count of 0 means no limit,
// unless a screenshot is asked for, which makes it 1; a count of 75 stays 75 either way.
WindowedLoop::WindowedLoop(const Options& o, engine::SdlBackend& backend)
    : options_(o),
      backend_(backend),
      // A screenshot on its own is of the first frame.
      frames_(!o.screenshot.empty() && o.frames == 0 ? 1 : o.frames) {}

bool WindowedLoop::Tick() {
  away_ = false;
  // Decided before drawing, because the picture has to be requested along with the frame. With
  // frames_ at 3, this is true once drawn_ is 2.
  const bool last = frames_ > 0 && drawn_ + 1 == frames_;
  engine::Screenshot shot;
  const auto result = backend_.RunFrame(last && !options_.screenshot.empty() ? &shot : nullptr);
  if (result == engine::SdlBackend::FrameResult::Quit) return false;
  if (result == engine::SdlBackend::FrameResult::Suspended) {
    // A suspended pass leaves drawn_ alone, so the frame limit counts drawn frames and the last
    // one is tried again later.
    away_ = true;
    return true;
  }
  ++drawn_;
  if (!last) return true;
  if (!options_.screenshot.empty()) {
    std::string error;
    if (!shot.WritePng(options_.screenshot, &error)) {
      engine::Log::Error("--screenshot: {}", error);
      exitCode_ = 1;
      return false;
    }
    engine::Log::Info("wrote {} ({}x{}) after {} frames", options_.screenshot, shot.width,
                      shot.height, drawn_);
  }
  return false;
}

int RunWindowed(const Options& o, engine::Engine& engine, std::string_view firstScene) {
  std::unique_ptr<engine::SdlBackend> backend =
      OpenWindow(o, engine, !o.screenshot.empty() || o.frames > 0);
  if (!backend) return 1;
  engine.LoadScene(firstScene);
  engine::Application::SetUrlOpener(&engine::Application::OpenWithDesktop);
  WindowedLoop loop(o, *backend);
  while (loop.Tick())
    if (loop.away()) backend->WaitForEvent(100);
  return loop.exitCode();
}

int RunScriptedWindow(const Options& o, engine::Engine& engine, std::string_view firstScene,
                      std::istream& script, std::string_view sourceName) {
  // Links the game opens stay unopened, as in a headless run: nobody may be watching.
  std::unique_ptr<engine::SdlBackend> backend = OpenWindow(o, engine, /*unattended=*/true);
  if (!backend) return 1;
  engine.LoadScene(firstScene);

  ScriptDriver driver(engine, o.step, std::cout);
  AddPlatformCommands(driver);
  bool closed = false;
  bool wantShot = false;
  engine::Screenshot shot;
  // Returns only once a frame is drawn or the run must end, so the script never moves on past a
  // frame that was merely put off. It captures this function's locals by reference and is usable
  // only while they live.
  driver.SetFrameRunner([&](double step) {
    for (;;) {
      switch (backend->RunFixedFrame(step, wantShot ? &shot : nullptr)) {
        case engine::SdlBackend::FrameResult::Drawn:
          return true;
        case engine::SdlBackend::FrameResult::Quit:
          // Quit is also the result when the game itself asks to end; only without such a request
          // was it the window that closed.
          closed = !engine::Application::quitRequested();
          return false;
        case engine::SdlBackend::FrameResult::Suspended:
          // Minimized: the script's next frame waits for the window to come back.
          backend->WaitForEvent(100);
          // Leaves the switch, not the loop, so the same step is tried again.
          break;
      }
    }
  });
  driver.AddCommand("screenshot", [&](const std::vector<std::string>& a) -> std::string {
    if (a.size() != 1 || a[0].empty()) return "screenshot expects: screenshot FILE.png";
    if (driver.suspended())
      return "screenshot: the game is in the background and draws nothing; app foreground first";
    // Emptied first so that an earlier picture cannot pass for a new one if no frame gets drawn.
    shot = {};
    wantShot = true;
    // Taking the picture advances the game by one step: "frames 10" and then "screenshot" make 11
    // frames. The flag is up for this frame alone.
    driver.RunFrames(1);
    wantShot = false;
    // An empty picture is no error when the run is quitting, since the frame was then cut short on
    // purpose.
    if (shot.empty()) return driver.quitRequested() ? "" : "screenshot: no frame was drawn";
    std::string error;
    if (!shot.WritePng(a[0], &error)) return "screenshot: " + error;
    engine::Log::Info("wrote {} ({}x{}) at frame {}", a[0], shot.width, shot.height,
                      engine.frameCount());
    return {};
  });

  const int code = driver.Run(script, sourceName);
  // Closing the window adds this warning but does not change the code Run returned.
  if (closed) engine::Log::Warning("{}: the window was closed before the script ended", sourceName);
  return code;
}

}  // namespace app
