#include "app/App.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DriverCommands.h"
#include "app/ScriptDriver.h"
#include "app/WindowDemo.h"
#include "app/WindowedRun.h"
#ifdef __EMSCRIPTEN__
#include "app/WebRun.h"
#endif
#include "game/scenes/KeptServices.h"
#include "game/scenes/SceneCatalog.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/FolderLock.h"
#include "platform/engine/storage/Prefs.h"

namespace app {

namespace {

// Nothing draws in a headless run, so there is nothing to take a picture of.
std::string NoScreenshot(const std::vector<std::string>&) {
  return "screenshot: needs a window; run without --headless";
}

int RunScript(const Options& o, engine::Engine& engine, const std::string& first) {
  std::ifstream file;
  std::istream* in = &std::cin;
  std::string source = "stdin";
  if (o.script != "-") {
    std::error_code ec;
    if (std::filesystem::is_directory(o.script, ec)) {
      engine::Log::Error("cannot read the script \"{}\": it is a folder",
                         engine::Excerpt(o.script));
      return 2;
    }
    file.open(o.script, std::ios::binary);
    if (!file) {
      engine::Log::Error("cannot read the script \"{}\"", engine::Excerpt(o.script));
      return 2;
    }
    in = &file;
    source = o.script;
  }
  if (!o.headless) return RunScriptedWindow(o, engine, first, *in, source);
  engine.LoadScene(first);
  ScriptDriver driver(engine, o.step, std::cout);
  AddPlatformCommands(driver);
  driver.AddCommand("screenshot", NoScreenshot);
  return driver.Run(*in, source);
}

}  // namespace

int Main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<Options> parsed = ParseCommandLine(argc, argv, &exitCode);
  if (!parsed) return exitCode;
  const Options& o = *parsed;

  engine::Log::SetStderrLevel(o.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
  engine::Application::SetDevelopmentBuild(o.dev);
  game::TavrinSDK::debuggerAtStart = o.adDebugger;

#ifdef __EMSCRIPTEN__
  InstallBrowserSaves();
#endif
  std::filesystem::path dataDir = engine::DefaultDataDir(o.dataDir);
  // One running game per data folder, checked before the store is opened, so that a second copy
  // leaves the first one's store alone.
  std::unique_ptr<engine::FolderLock> folderLock;
  {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string problem;
    switch (engine::FolderLock::Take(dataDir, &folderLock, &problem)) {
      case engine::FolderLock::Result::Taken:
        break;
      case engine::FolderLock::Result::HeldElsewhere:
        engine::Log::Error("kitchen-courier: {}; only one copy may use a data folder at a time",
                           problem);
        return 3;
      case engine::FolderLock::Result::Unavailable:
        // Such a folder cannot be written by another copy either.
        engine::Log::Warning("kitchen-courier: {}; going on without it", problem);
        break;
    }
  }
  std::string message;
  engine::Prefs::Install(engine::PrefsStore::Open(dataDir / engine::kPrefsFileName, &message));

  engine::EngineConfig config;
  config.seed = o.seed ? *o.seed : std::random_device{}();
  // On the heap: a browser's run hands it to the page's loop, which outlives main().
  auto owned = std::make_unique<engine::Engine>(config);
  engine::Engine& engine = *owned;
  game::RegisterGameScenes(engine);
  RegisterWindowDemo(engine);

  std::string first = o.scene.empty() ? game::kBootScene : o.scene;
  if (!engine.HasScene(first)) {
    engine::Log::Error("--scene: there is no scene named \"{}\"", first);
    return 2;
  }
  // A run that starts past the boot scene still needs what the boot scene would have started.
  if (!o.scene.empty() && first != game::kBootScene && game::IsGameScene(first))
    game::StartKeptServices();
  if (!o.script.empty()) return RunScript(o, engine, first);

#ifdef __EMSCRIPTEN__
  return RunInBrowser(o, std::move(owned), first);
#else
  return RunWindowed(o, engine, first);
#endif
}

}  // namespace app
