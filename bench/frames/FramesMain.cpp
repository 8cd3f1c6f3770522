// kc-frames: frame times of the game's renderer in a real window, printed as the anchor program
// (../shared/anchors/sdl_anchor.c) prints its own, for tools/bench-side-by-side.
//
//   kc-frames town [--shadows] [--shot FILE]   the anchors' town, 600 frames, mean of 100..600
//   kc-frames play [--shot-prefix P] [--step S] [--ride-frames N]
//                                              level 1 of the play scene raced by the autopilot:
//                                              walking in the kitchen, the clock close-up, the
//                                              ride through the town
//   kc-frames startup                          a player's start: boot scene, splash, main menu,
//                                              with sound on SDL's dummy device
//   kc-frames simulate                         level 1 raced headless at 1/60 s a frame, to its
//                                              end: how many times real time it runs
//
// Every mode prints FIRST_FRAME_EPOCH_MS (wall clock of its first frame: for startup, of the
// first frame of the interactive main menu) and the frame figures; the timing lives here, never
// in a test.

#include <GLES3/gl3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/frames/FrameTimes.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/LevelTimer.h"
#include "game/play/UIManager.h"
#include "game/progress/GameConstants.h"
#include "game/scenes/KeptServices.h"
#include "game/scenes/MenuSettings.h"
#include "game/scenes/SceneCatalog.h"
#include "game/services/TaskHandler.h"
#include "game/world/SettingManager.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/sdl/SdlBackend.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "tests/race/Autopilot.h"
#include "tests/window/AnchorTown.h"

namespace {

using namespace engine;
using frames::NowMs;

constexpr int kTownFrames = 600;
constexpr int kTownFrom = 100;
constexpr double kStep = 1.0 / 60.0;
// The play run steps the game by 1/30 s a frame and ends after 400 frames of riding: the same
// walk, close-up and ride as at 1/60 in half the frames, so that rounds on two cores stay short.
// 0 ride frames plays the level to its end.
constexpr double kPlayStep = 1.0 / 30.0;
constexpr int kPlayRideFrames = 400;

// With sound, on SDL's dummy device (a bench machine has no sound card, and a player's start
// makes the music as it would with one).
std::unique_ptr<SdlBackend> OpenWindow(Engine& e, bool sound = false) {
  if (sound) setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlBackend::Config config;
  config.width = 1280;
  config.height = 720;
  config.vsync = false;  // the work, not the display's rate
  config.audio = sound;
  config.allowOffscreen = true;
  config.suspendOnFocusLoss = false;
  std::string error;
  auto backend = SdlBackend::Create(e, config, &error);
  if (!backend) std::fprintf(stderr, "kc-frames: no window: %s\n", error.c_str());
  return backend;
}

void PrintFirstFrame(double startMs) {
  std::printf("FIRST_FRAME_EPOCH_MS %.0f\n", frames::EpochMs());
  std::printf("FIRST_FRAME_SINCE_MAIN_MS %.2f\n", NowMs() - startMs);
  std::fflush(stdout);
}

void PrintSummary(const std::string& prefix, const std::vector<double>& ms) {
  const frames::Summary s = frames::Summarize(ms);
  std::printf("%sFRAMES %zu\n", prefix.c_str(), s.count);
  frames::PrintLine(prefix + "MEAN_FRAME_MS", s.mean);
  frames::PrintLine(prefix + "P50_FRAME_MS", s.p50);
  frames::PrintLine(prefix + "P95_FRAME_MS", s.p95);
  frames::PrintLine(prefix + "MAX_FRAME_MS", s.max);
}

void PrintRenderInfo(SdlBackend& backend) {
  const GlRenderer::Stats& s = backend.renderer().stats();
  std::printf("RENDER_INFO draw_calls=%d triangles=%d shadow_triangles=%d ui_batches=%d\n",
              s.drawCalls, s.triangles, s.shadowTriangles, s.uiBatches);
}

bool WriteShot(const Screenshot& shot, const std::string& file) {
  std::string error;
  if (shot.WritePng(file, &error)) return true;
  std::fprintf(stderr, "kc-frames: %s\n", error.c_str());
  return false;
}

int RunTown(double startMs, bool shadows, const std::string& shotFile) {
  Engine e;
  auto backend = OpenWindow(e);
  if (!backend) return 1;
  anchor::BuildAnchorTown(e, shadows);
  std::vector<double> stamp(kTownFrames + 1);
  Screenshot shot;
  for (int frame = 1; frame <= kTownFrames; ++frame) {
    const bool last = frame == kTownFrames && !shotFile.empty();
    if (backend->RunFixedFrame(kStep, last ? &shot : nullptr) != SdlBackend::FrameResult::Drawn)
      return 1;
    stamp[static_cast<size_t>(frame)] = NowMs();
    if (frame == 1) PrintFirstFrame(startMs);
  }
  std::vector<double> d;
  for (int f = kTownFrom + 1; f <= kTownFrames; ++f)
    d.push_back(stamp[static_cast<size_t>(f)] - stamp[static_cast<size_t>(f - 1)]);
  const frames::Summary s = frames::Summarize(d);
  frames::PrintLine("AVG_FRAME_MS_100_600",
                    (stamp[kTownFrames] - stamp[kTownFrom]) / (kTownFrames - kTownFrom));
  frames::PrintLine("P50_FRAME_MS", s.p50);
  frames::PrintLine("P95_FRAME_MS", s.p95);
  frames::PrintLine("MAX_FRAME_MS", s.max);
  PrintRenderInfo(*backend);
  if (!shotFile.empty() && !WriteShot(shot, shotFile)) return 1;
  return 0;
}

// A fresh data folder, so that a stored choice of an earlier run changes nothing.
std::filesystem::path FreshDataDir() {
  char pattern[] = "/tmp/kc-frames.XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

// Level 1 by the first motorbike, the way the race tests play it, every frame drawn in the
// window at the fixed step. Each frame is put in the section it showed: the clock close-up, the
// cook walking, the ride, or the rest (the order, mounting, the hand-over).
// Headless (no window), the level is played to its end and only the pace of the simulation is
// printed: game seconds per second of wall clock.
int RunPlay(double startMs, const std::string& shotPrefix, double step, int rideFrames,
            bool headless) {
  const std::filesystem::path data = FreshDataDir();
  Prefs::Install(PrefsStore::Open(data / kPrefsFileName));
  Prefs::SetInt("npa", 0);
  Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, 0);
  Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, 0);
  Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, 0);
  int code = 0;
  {
    Engine e;
    game::RegisterGameScenes(e);
    std::unique_ptr<SdlBackend> backend;
    if (!headless) {
      backend = OpenWindow(e);
      if (!backend) return 1;
    }
    game::StartKeptServices();
    e.LoadScene(game::GameConstants::GAME_SCENE);
    bool first = true;
    const auto frame = [&](Screenshot* shot = nullptr) {
      if (!backend) return e.Step(step), true;
      const bool ok = backend->RunFixedFrame(step, shot) == SdlBackend::FrameResult::Drawn;
      if (ok && first) PrintFirstFrame(startMs), first = false;
      return ok;
    };
    game::GameManager* manager = nullptr;
    for (int i = 0; i < 300 && !(manager && manager->uiManager->alertPanel->activeSelf()); ++i) {
      if (!frame()) return 1;
      manager = game::GameManager::Instance();
    }
    GameObject* ok = e.FindByPath("Canvas/AlertPanel/OkButton");
    Button* button = ok ? ok->GetComponent<Button>() : nullptr;
    if (!manager || !button || !button->Press()) {
      std::fprintf(stderr, "kc-frames: the order never showed, or its OK does not press\n");
      return 1;
    }
    race::Autopilot pilot(*manager);
    game::UIManager& ui = *manager->uiManager;
    std::map<std::string, std::vector<double>> sections;
    std::vector<double> all;
    std::map<std::string, bool> shotTaken;
    std::map<std::string, double> triangles, shadowTriangles;
    const int limit = static_cast<int>(120 / step);
    bool won = false;
    for (int n = 0; n < limit; ++n) {
      const double walked = pilot.walkSeconds(), drove = pilot.driveSeconds();
      if (std::string fault = pilot.Drive(step); !fault.empty()) {
        std::fprintf(stderr, "kc-frames: the autopilot: %s\n", fault.c_str());
        code = 1;
        break;
      }
      std::string section = "OTHER";
      if (manager->settingManager->clockCamera->activeInHierarchy())
        section = "CLOCK";
      else if (pilot.driveSeconds() > drove)
        section = "RIDE";
      else if (pilot.walkSeconds() > walked)
        section = "WALK";
      // One picture a section, from its 60th frame, to see what was measured.
      Screenshot shot;
      const bool wantShot =
          !shotPrefix.empty() && !shotTaken[section] && sections[section].size() == 60;
      const double t0 = NowMs();
      if (!frame(wantShot ? &shot : nullptr)) return 1;
      const double ms = NowMs() - t0;
      if (wantShot) {
        shotTaken[section] = true;
        WriteShot(shot, shotPrefix + section + ".png");
      }
      sections[section].push_back(ms);
      all.push_back(ms);
      if (backend) {
        const GlRenderer::Stats& st = backend->renderer().stats();
        triangles[section] += st.triangles;
        shadowTriangles[section] += st.shadowTriangles;
      }
      if (std::string fault = pilot.Check(); !fault.empty()) {
        std::fprintf(stderr, "kc-frames: the autopilot: %s\n", fault.c_str());
        code = 1;
        break;
      }
      if (ui.levelFailedPanel->activeSelf()) {
        std::fprintf(stderr, "kc-frames: the level failed: %s\n", pilot.Where().c_str());
        code = 1;
        break;
      }
      if (ui.levelCompletePanel->activeSelf() || ui.gameCompletePanel->activeSelf() ||
          (rideFrames > 0 && sections["RIDE"].size() >= static_cast<size_t>(rideFrames))) {
        won = true;
        break;
      }
    }
    pilot.LetGo();
    if (!won && code == 0) {
      std::fprintf(stderr, "kc-frames: no result in 120 s: %s\n", pilot.Where().c_str());
      code = 1;
    }
    if (!backend) {
      const double wall = std::accumulate(all.begin(), all.end(), 0.0) / 1000;
      const double game = static_cast<double>(all.size()) * step;
      frames::PrintLine("SIM_GAME_SECONDS", game);
      frames::PrintLine("SIM_WALL_SECONDS", wall);
      frames::PrintLine("SIM_SPEED_X", wall > 0 ? game / wall : 0);
      PrintSummary("SIM_", all);
      Prefs::Install(nullptr);
      std::filesystem::remove_all(data);
      return code;
    }
    // The whole run's mean in the anchor's key, so that one reader takes both.
    const frames::Summary s = frames::Summarize(all);
    frames::PrintLine("AVG_FRAME_MS_RUN", s.mean);
    PrintSummary("", all);
    for (const auto& [name, ms] : sections) {
      PrintSummary(name + "_", ms);
      const double n = static_cast<double>(std::max<size_t>(1, ms.size()));
      std::printf("%s_TRIANGLES %.0f\n%s_SHADOW_TRIANGLES %.0f\n", name.c_str(),
                  triangles[name] / n, name.c_str(), shadowTriangles[name] / n);
    }
    PrintRenderInfo(*backend);
  }
  Prefs::Install(nullptr);
  std::filesystem::remove_all(data);
  return code;
}

// As a player starts the game: the boot scene with its splash, the consent already answered,
// until the first frame of the main menu is on screen. The splash's own delay is printed so that
// it can be taken off. Sound is on, so that the music is made as for a player.
int RunStartup(double startMs) {
  const std::filesystem::path data = FreshDataDir();
  Prefs::Install(PrefsStore::Open(data / kPrefsFileName));
  Prefs::SetInt("npa", 0);
  Prefs::SetString("npa", "0");
  int code = 1;
  {
    Engine e;
    game::RegisterGameScenes(e);
    auto backend = OpenWindow(e, true);
    if (!backend) return 1;
    if (!e.System<AudioSystem>().outputAttached())
      std::fprintf(stderr, "kc-frames: no sound device, so no music is made\n");
    e.LoadScene(game::kBootScene);
    const double splashMs = static_cast<double>(game::MenuSettings::Get().loadingDelay) * 1000;
    for (int n = 0; n < 2000; ++n) {
      if (backend->RunFrame() != SdlBackend::FrameResult::Drawn) break;
      if (n == 0) frames::PrintLine("BOOT_FIRST_FRAME_SINCE_MAIN_MS", NowMs() - startMs);
      if (e.activeScene() && e.activeScene()->name() == game::GameConstants::MENU_SCENE) {
        PrintFirstFrame(startMs);
        frames::PrintLine("SPLASH_DELAY_MS", splashMs);
        code = 0;
        break;
      }
    }
    if (code != 0) std::fprintf(stderr, "kc-frames: the main menu never showed\n");
  }
  Prefs::Install(nullptr);
  std::filesystem::remove_all(data);
  return code;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: kc-frames town [--shadows] [--shot FILE] | play [--shot-prefix P] [--step S] "
      "[--ride-frames N] | startup | simulate\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const double startMs = NowMs();
  Log::SetStderrLevel(LogLevel::Error);
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  bool shadows = false;
  std::string shot, shotPrefix;
  double step = kPlayStep;
  int rideFrames = kPlayRideFrames;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--shadows") {
      shadows = true;
    } else if (a == "--shot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--shot-prefix" && i + 1 < argc) {
      shotPrefix = argv[++i];
    } else if (a == "--step" && i + 1 < argc) {
      step = std::atof(argv[++i]);
      if (!(step > 0 && step <= 0.1)) {
        std::fprintf(stderr, "kc-frames: --step takes seconds above 0 and at most 0.1\n");
        return 2;
      }
    } else if (a == "--ride-frames" && i + 1 < argc) {
      rideFrames = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "kc-frames: unknown argument \"%s\"\n", a.c_str());
      return Usage();
    }
  }
  if (mode == "town") return RunTown(startMs, shadows, shot);
  if (mode == "play") return RunPlay(startMs, shotPrefix, step, rideFrames, false);
  if (mode == "simulate") return RunPlay(startMs, "", 1.0 / 60, 0, true);
  if (mode == "startup") return RunStartup(startMs);
  std::fprintf(stderr, "kc-frames: unknown mode \"%s\"\n", mode.c_str());
  return Usage();
}
