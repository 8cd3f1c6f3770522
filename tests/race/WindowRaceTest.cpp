// A new player's first levels in a real window: the autopilot walks the cook with the on-screen
// joystick and rides on thumbs on the on-screen arrows and pedals, nothing moved by hand (no
// reach), and a picture is written at every step of the route: the order, each checkpoint as it
// comes up, the cooking, the result. They land in race-screenshots/ under the build folder, to
// be looked at; the test itself checks that the level is won and that each picture is a picture.
// Level 1 plays in every run; levels 6 and 9 too with KC_RACE_WINDOW_ALL=1 (a few minutes).

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/gl/Screenshot.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/sdl/SdlBackend.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/race/RaceFixture.h"

namespace race {
namespace {

constexpr double kStep = 1.0 / 60.0;

struct WindowCase {
  const char* name;
  int level;
  int vehicle;
  std::vector<std::string> owned;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

const WindowCase kWindowCases[] = {
    {"Level1Motorbike1", 0, 0, {}},
    {"Level6Van1", 5, 2, {game::GameConstants::VAN1_PURCHASED}},
    {"Level9Van2", 8, 3, {game::GameConstants::VAN2_PURCHASED, game::GameConstants::SMALL_OVEN}},
};

class WindowRace : public RaceTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override {
    SDL_SetEventFilter(nullptr, nullptr);
    backend_.reset();
  }
  // Other tests' windows on the same display take the focus from this one, which would pause
  // the game as a phone going to the background does; no window event counts here.
  static int NoWindowEvents(void*, SDL_Event* e) { return e->type != SDL_WINDOWEVENT; }

  // False when there is no window (and the test has failed or been skipped).
  void Open(bool* opened) {
    *opened = false;
    engine::SdlBackend::Config config;
    config.width = kWidth;
    config.height = kHeight;
    config.vsync = false;
    config.audio = false;
    config.allowOffscreen = true;
    std::string error;
    backend_ = engine::SdlBackend::Create(*engine_, config, &error);
    *opened = backend_ != nullptr;
    if (backend_) {
      SDL_FlushEvent(SDL_WINDOWEVENT);
      SDL_SetEventFilter(&NoWindowEvents, nullptr);
      return;
    }
    const char* skip = std::getenv("KC_NO_DISPLAY_TESTS");
    if (skip && std::string_view(skip) == "1") {
      GTEST_SKIP() << "KC_NO_DISPLAY_TESTS=1: no window: " << error;
    } else {
      ADD_FAILURE() << "this race needs a display (run it under xvfb-run): " << error;
    }
  }
  // One frame, drawn in the window one time in kDrawEvery (the software renderer of a machine
  // without a GPU takes tens of milliseconds over each); with a name, drawn and written as a
  // picture too.
  static constexpr int kDrawEvery = 6;
  void Frame(const std::string& shot = {}) {
    backend_->drawFrames = !shot.empty() || ++frames_ % kDrawEvery == 0;
    if (shot.empty()) {
      backend_->RunFixedFrame(kStep);
      return;
    }
    engine::Screenshot picture;
    backend_->RunFixedFrame(kStep, &picture);
    ASSERT_FALSE(picture.empty()) << shot;
    // Not one flat colour: something was drawn.
    const engine::Color32 corner = picture.Pixel(picture.width / 2, picture.height / 2);
    bool varied = false;
    for (int y = 0; y < picture.height && !varied; y += 37)
      for (int x = 0; x < picture.width && !varied; x += 41) {
        const engine::Color32 p = picture.Pixel(x, y);
        varied = p.r != corner.r || p.g != corner.g || p.b != corner.b;
      }
    EXPECT_TRUE(varied) << shot << " is one flat colour";
    std::string error;
    const std::filesystem::path file = folder_ / (shot + ".png");
    EXPECT_TRUE(picture.WritePng(file.string(), &error)) << error;
    written_.push_back(file.string());
  }

  std::unique_ptr<engine::SdlBackend> backend_;
  std::filesystem::path folder_;
  std::vector<std::string> written_;
  int frames_ = 0;
};

TEST_P(WindowRace, TheFirstLevelsPlayOnTheScreensControlsWithAPictureAtEveryStep) {
  const WindowCase& c = GetParam();
  const char* all = std::getenv("KC_RACE_WINDOW_ALL");
  if (c.level != 0 && !(all && std::string_view(all) == "1"))
    GTEST_SKIP() << "levels after the first play in a window with KC_RACE_WINDOW_ALL=1";
  engine::Prefs::SetInt(game::GameConstants::SELECTED_LEVEL, c.level);
  engine::Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, c.level);
  engine::Prefs::SetInt(game::GameConstants::SELECTED_VEHICLE, c.vehicle);
  for (const std::string& key : c.owned) engine::Prefs::SetInt(key, 1);
  folder_ = std::filesystem::path("race-screenshots") / c.name;
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);

  engine_->RegisterScene(game::GameConstants::GAME_SCENE, 1, game::BuildGamePlayScene);
  ASSERT_TRUE(engine_->LoadScene(game::GameConstants::GAME_SCENE));
  bool opened = false;
  Open(&opened);
  if (!opened) return;
  for (int i = 0; i < 100; ++i) Frame();
  manager = game::GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->uiManager->alertPanel->activeSelf()) << "the order is shown";
  Frame("00-order");
  // The OK pressed by a finger where it is drawn.
  engine::GameObject* ok = engine_->FindByPath("Canvas/AlertPanel/OkButton");
  const auto corners = ok->GetComponent<engine::RectTransform>()->worldCorners();
  const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
  engine::Input::InjectFinger(20, engine::Input::Finger::Down, x, y);
  Frame();
  engine::Input::InjectFinger(20, engine::Input::Finger::Up, x, y);
  Frame();
  ASSERT_TRUE(manager->levelTimer->isRunning()) << "a finger on OK starts the level";

  Autopilot pilot(*manager);
  pilot.DriveByButtons(true);
  game::LevelManager& levels = *manager->levelManager;
  const int level = levels.CurrentLevel();
  const float levelTime = levels.CurrentRecord()->levelTime;
  int step = -1, sinceStep = 0, shots = 1;
  bool cookedShot = false;
  std::string fault;
  bool won = false;
  for (int frame = 0; frame < static_cast<int>((levelTime + 5) / kStep); ++frame) {
    if (fault = pilot.Drive(kStep); !fault.empty()) break;
    const game::LevelManager::Level* record =
        levels.CurrentLevel() == level ? levels.CurrentRecord() : nullptr;
    const int now = record ? record->currentCheckPoint : step;
    if (now != step) {
      step = now;
      sinceStep = 0;
    }
    ++sinceStep;
    std::string shot;
    // A second after each checkpoint shows: what the player is asked to do next.
    if (record && sinceStep == (step == 0 ? 20 : 60) &&
        record->checkPoints[static_cast<size_t>(step)].checkPoint->activeSelf()) {
      const auto state = record->checkPoints[static_cast<size_t>(step)].checkPointState;
      shot = fmt::format("{:02d}-step{}-{}", shots++, step + 1,
                         state == game::CheckPoint::State::PICK_ITEM          ? "kitchen-machine"
                         : state == game::CheckPoint::State::DROP_ITEM_IN_BOX ? "food-box"
                         : state == game::CheckPoint::State::DRIVE_VEHICLE    ? "vehicle"
                         : state == game::CheckPoint::State::DELIVER_ITEM     ? "ride"
                                                                              : "customer");
    }
    // Halfway through the cooking, and halfway along each ride.
    if (record && !cookedShot && step == 0 && sinceStep == 60 * 6 &&
        !record->checkPoints[0].checkPoint->activeSelf()) {
      shot = fmt::format("{:02d}-cooking", shots++);
      cookedShot = true;
    }
    if (record && pilot.driveSeconds() > 0 && sinceStep == 60 * 8 &&
        record->checkPoints[static_cast<size_t>(step)].checkPointState ==
            game::CheckPoint::State::DELIVER_ITEM)
      shot = fmt::format("{:02d}-step{}-riding", shots++, step + 1);
    Frame(shot);
    if (fault = pilot.Check(); !fault.empty()) break;
    if (manager->uiManager->levelFailedPanel->activeSelf()) {
      fault = "the level failed: " + pilot.Where();
      break;
    }
    if (manager->uiManager->levelCompletePanel->activeSelf()) {
      won = true;
      break;
    }
  }
  pilot.LetGo();
  ASSERT_TRUE(won) << (fault.empty() ? "no result in time: " + pilot.Where() : fault);
  for (int i = 0; i < 150; ++i) Frame();
  Frame(fmt::format("{:02d}-delivered", shots++));
  EXPECT_EQ(pilot.knocks(), 0) << "the rides on the buttons touched no wall";
  fmt::print("[ pictures ] {}: {} in {}\n", c.name, written_.size(),
             std::filesystem::absolute(folder_).string());
  EXPECT_GE(written_.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowRace, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace race
