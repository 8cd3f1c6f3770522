// The play scene as the game builds it from content/levels.json, and a whole run of the program.

#include <fmt/format.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/play/Reach.h"
#include "game/progress/GameConstants.h"
#include "game/scenes/GamePlayLevels.h"
#include "game/scenes/GamePlayScene.h"
#include "platform/bikekit/BikeController.h"
#include "platform/engine/content/Content.h"
#include "platform/engine/ui/Button.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/RunCommand.h"

namespace game::testing {
namespace {

// The lines as the play scene answers for them: an events line keeps only the play scene's own
// ("GP") events, in order, since the ad and analytics services report on their own schedule.
std::string PlayLines(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("{\"events\":", 0) == 0) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      nlohmann::json kept = nlohmann::json::array();
      if (j.is_object() && j["events"].is_array())
        for (const auto& e : j["events"])
          if (e.is_string() && e.get<std::string>().rfind("GP", 0) == 0) kept.push_back(e);
      line = nlohmann::json{{"events", kept}}.dump();
    }
    out += line + "\n";
  }
  return out;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GamePlayLevelsTest, ShippedLevelsFollowTheOrdersAndTheRouteRule) {
  std::string error;
  auto levels = LoadGamePlayLevels(&error);
  ASSERT_TRUE(levels) << error;
  ASSERT_EQ(levels->size(), 20u);
  for (size_t i = 0; i < levels->size(); ++i) {
    const GamePlayLevel& l = (*levels)[i];
    SCOPED_TRACE(l.name);
    EXPECT_EQ(l.deliveryAmount, LevelManager::Orders()[i].amount);
    if (i < 5) {
      EXPECT_EQ(l.customers.size(), 1u);
    }
    // A good run must leave room for the bonus: the pick-up alone takes 11.75 s.
    EXPECT_GT(l.levelTime * 0.8f, 11.75f + 20.0f * static_cast<float>(l.customers.size()));
  }
  // Machines in turn, never going back.
  for (size_t i = 1; i < levels->size(); ++i)
    EXPECT_GE((*levels)[i].itemType, (*levels)[i - 1].itemType) << "level index " << i;
}

// What the player can earn by playing each level once, without bonus, buys each machine before
// its first order and a van by level index 5.
TEST(GamePlayLevelsTest, PricesAreReachableInOrder) {
  std::string error;
  auto levels = LoadGamePlayLevels(&error);
  ASSERT_TRUE(levels) << error;
  const int32_t machinePrice[] = {0, GameConstants::CHEESE_MACHINE_PRICE,
                                  GameConstants::SMALL_OVEN_PRICE, GameConstants::BIG_OVEN_PRICE,
                                  GameConstants::REFRIGERATOR_PRICE};
  int64_t balance = 0;
  int owned = 0;  // highest item type owned
  bool van = false;
  for (size_t i = 0; i < levels->size(); ++i) {
    const GamePlayLevel& l = (*levels)[i];
    int need = static_cast<int>(l.itemType);
    while (owned < need) {
      ++owned;
      balance -= machinePrice[owned];
      ASSERT_GE(balance, 0) << "item type " << owned << " is not affordable by level index " << i;
    }
    if (i == 5 && !van) {
      balance -= GameConstants::VAN1_PRICE;
      ASSERT_GE(balance, 0) << "no van by level index 5";
      van = true;
    }
    if (l.customers.size() > 1) {
      EXPECT_TRUE(van) << "level index " << i << " needs a van";
    }
    balance += l.deliveryAmount;
  }
}

TEST(GamePlayLevelsTest, BadLevelsAreRefusedNamingThePlace) {
  struct Case {
    const char* what;
    const char* json;
    const char* message;
  };
  const std::string good =
      R"("itemType": "L1", "levelTime": 60, "deliveryAmount": 140,
         "dish": {"name": "Pizza", "tag": "Pizza"},
         "start": {"player": {"position": [0,0,0]}, "dish": {"position": [0,0,0]},
                   "foodBox": {"position": [0,0,0]}, "clock": {"position": [0,0,0]},
                   "vehicles": []},
         "customers": [{"position": [9,0,9]}])";
  const std::string route =
      R"("route": [{"state": "PICK_ITEM", "position": [0,0,0]},
                   {"state": "DROP_ITEM_IN_BOX", "position": [0,0,0]},
                   {"state": "DRIVE_VEHICLE", "position": [0,0,0]},
                   {"state": "DELIVER_ITEM", "position": [0,0,0]},
                   {"state": "ITEM_DELIVERED", "position": [0,0,0]}])";
  std::string all20 = R"({"levels": [)";
  for (int i = 0; i < 20; ++i) all20 += std::string(i ? "," : "") + "{" + good + "," + route + "}";
  all20 += "]}";
  std::vector<std::pair<std::string, std::string>> cases{
      {R"({"levels": []})", "at least one level"},
      {all20, ""},
      // The level list has a button and an order for each of 20 levels.
      {R"({"levels": [{)" + good + "," + route + "}]}", "/levels: has 1 levels; the game has 20"},
      {all20.substr(0, all20.size() - 2) + ",{" + good + "," + route + "}]}",
       "/levels: has 21 levels"},
      {R"({"levels": [{)" + good +
           R"(, "route": [{"state": "PICK_ITEM", "position": [0,0,0], "size": [2,-1,2]}]}]})",
       "/levels/0/route/0/size: its height must not be below 0"},
      {R"({"levels": [{)" + good + R"(, "route": [{"state": "PICK_ITEM", "position": [0,0,0]}]}]})",
       "/levels/0"},
      {R"({"levels": [{"itemType": "L9", )" + good.substr(good.find("\"levelTime\"")) + "," +
           route + "}]}",
       "/levels/0/itemType"},
      {R"({"levels": [{)" + std::string(good).replace(good.find("140"), 3, "0") + "," + route +
           "}]}",
       "/levels/0/deliveryAmount"},
      {R"({"levels": [{)" + std::string(good).replace(good.find("\"Pizza\""), 7, "\"Soup\"") + "," +
           route + "}]}",
       "/levels/0/dish/name"},
  };
  for (auto& [json, message] : cases) {
    SCOPED_TRACE(json);
    std::string error;
    auto doc = engine::ContentDoc::Parse("levels.json", json, &error);
    ASSERT_TRUE(doc) << error;
    auto levels = ReadGamePlayLevels(*doc, &error);
    if (message.empty()) {
      EXPECT_TRUE(levels) << error;
      continue;
    }
    EXPECT_FALSE(levels);
    EXPECT_NE(error.find("levels.json"), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

class GamePlaySceneTest : public PlayTest {};

TEST_F(GamePlaySceneTest, BuiltSceneLoadsTheFirstLevelAndItsButtonsReachTheController) {
  engine_->RegisterScene("GamePlay", 5, BuildGamePlayScene);
  ASSERT_TRUE(engine_->LoadScene("GamePlay"));
  Frames(1);
  RunFor(1.25);
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->levelManager->levels.size(), 20u);
  EXPECT_EQ(gm->levelManager->transform().childCount(), 20);
  EXPECT_EQ(gm->gameModels->customers->transform().childCount(), 20);
  EXPECT_EQ(gm->vehicleController->transform().childCount(), 4);
  ASSERT_TRUE(gm->uiManager->alertPanel->activeSelf());
  EXPECT_EQ(gm->uiManager->alertDescriptionTxt->text(), "Deliver 1 Trifle\n\nOrder Amount : $140");
  engine::GameObject* ok = engine_->FindByPath("Canvas/AlertPanel/OkButton");
  ASSERT_NE(ok, nullptr);
  ok->GetComponent<engine::Button>()->Press();
  EXPECT_FALSE(gm->uiManager->alertPanel->activeSelf());
  EXPECT_TRUE(gm->levelTimer->isRunning());
  engine::GameObject* pause = engine_->FindByPath("Canvas/HUD/PauseButton");
  ASSERT_NE(pause, nullptr);
  pause->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(gm->uiManager->pausePanel->activeSelf());
  engine_->FindByPath("Canvas/PausePanel/ResumeButton")->GetComponent<engine::Button>()->Press();
  EXPECT_FALSE(gm->uiManager->pausePanel->activeSelf());
  EXPECT_EQ(engine_->timeScale(), 1);
}

// What a player could tell apart between two moments of the play scene: which objects show,
// which components run, the bodies' locks, the engine sound, the particles, where the cook,
// the vehicles and the food box stand and which way they and the customers face, the hold pose,
// the control and camera flags.
class RestartTest : public PlayTest {
 protected:
  void LoadPlayScene(int level) {
    engine_.reset();
    TaskHandler::tasks.clear();
    engine_ = std::make_unique<engine::Engine>();
    engine_->RegisterScene("GamePlay", 5, BuildGamePlayScene);
    engine_->RegisterScene("MenuScene", 1, [](engine::Scene&) {});
    engine::Prefs::SetInt(GameConstants::SELECTED_LEVEL, level);
    ASSERT_TRUE(engine_->LoadScene("GamePlay"));
    Frames(1);
  }
  // From the start of a level load to its order alert, as a fresh load and a restart both run.
  void RunToOrder() { RunFor(1.25); }

  static std::string Round(engine::Vector3 v) {
    auto r = [](float f) { return std::to_string(std::lround(f * 100)); };
    return r(v.x) + "," + r(v.y) + "," + r(v.z);
  }
  static void Walk(engine::GameObject& o, const std::string& path,
                   std::map<std::string, std::string>& out) {
    out[path] = o.activeSelf() ? "shown" : "hidden";
    for (const auto& c : o.components()) {
      std::string key = path + "#" + std::string(c->TypeName());
      if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()))
        out[key] = b->enabled() ? "on" : "off";
      if (auto* body = dynamic_cast<engine::Rigidbody*>(c.get()))
        out[key + ".constraints"] = std::to_string(body->constraints());
      if (auto* effect = dynamic_cast<engine::ParticleSystem*>(c.get()))
        out[key + ".playing"] = effect->isPlaying() ? "yes" : "no";
      if (auto* bike = dynamic_cast<bikekit::BikeController*>(c.get()))
        out[key + ".engineSound"] = bike->engineSoundOn() ? "on" : "off";
      if (auto* animator = dynamic_cast<engine::Animator*>(c.get()))
        for (const char* layer : {"LeftHold", "RightHold"})
          if (int i = animator->GetLayerIndex(layer); i >= 0)
            out[key + "." + layer] = std::to_string(animator->GetLayerWeight(i));
    }
    engine::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
      engine::GameObject& child = t.GetChild(i)->gameObject();
      Walk(child, path + "/" + child.name, out);
    }
  }
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> out;
    for (engine::GameObject* root : engine_->activeScene()->rootObjects())
      Walk(*root, root->name, out);
    GameManager* gm = GameManager::Instance();
    EXPECT_NE(gm, nullptr);
    if (!gm) return out;
    out["cook.position"] = Round(gm->gameModels->player->transform().position());
    out["cook.heading"] = Round(gm->gameModels->player->transform().forward());
    out["cook.parent"] = gm->gameModels->player->transform().parent() ? "vehicle" : "none";
    out["foodBox.position"] = Round(gm->gameModels->foodBox->transform().position());
    out["foodBox.heading"] = Round(gm->gameModels->foodBox->transform().forward());
    for (const auto& v : gm->gameModels->vehicles)
      if (v) {
        out[v->name + ".position"] = Round(v->transform().position());
        out[v->name + ".heading"] = Round(v->transform().forward());
      }
    // Customers turn to watch the cook come; every level's, since Next shows another group.
    engine::Transform& groups = gm->gameModels->customers->transform();
    for (int g = 0; g < groups.childCount(); ++g)
      for (int i = 0; i < groups.GetChild(g)->childCount(); ++i) {
        engine::Transform& customer = *groups.GetChild(g)->GetChild(i);
        out[groups.GetChild(g)->gameObject().name + "/" + customer.gameObject().name + ".heading"] =
            Round(customer.forward());
      }
    out["allowPlayerControls"] = gm->settingManager->allowPlayerControls ? "yes" : "no";
    out["allowWalk"] = gm->playerController->allowWalk ? "yes" : "no";
    out["levelFailed"] = gm->levelManager->levelFailed ? "yes" : "no";
    out["checkPoint"] = std::to_string(gm->levelManager->CurrentRecord()->currentCheckPoint);
    out["customerToDeliver"] = std::to_string(gm->levelManager->CurrentRecord()->customerToDeliver);
    out["timeScale"] = std::to_string(engine_->timeScale());
    return out;
  }
  static std::string Differences(const std::map<std::string, std::string>& want,
                                 const std::map<std::string, std::string>& got) {
    std::string out;
    for (const auto& [key, value] : want) {
      auto it = got.find(key);
      std::string other = it == got.end() ? "<missing>" : it->second;
      if (other != value) out += "  " + key + ": fresh " + value + ", now " + other + "\n";
    }
    // Objects made since (the mini-map's pool of route lines) count only when they show.
    for (const auto& [key, value] : got) {
      auto object = got.find(key.substr(0, key.find('#')));
      if (!want.count(key) && object != got.end() && object->second != "hidden")
        out += "  " + key + ": only now, " + value + "\n";
    }
    return out;
  }
  // Reaches the current checkpoint as the driver's `reach` does, through the physics step.
  void ReachNow() {
    ASSERT_EQ(Reach(), "");
    Frames(2);
  }
  // Reaches checkpoints until `count` have been completed, letting each sequence finish.
  void CompleteCheckpoints(int count) {
    LevelManager* levels = GameManager::Instance()->levelManager.get();
    for (int done = 0; done < count; ++done) {
      ReachNow();
      for (int guard = 0; guard < 80 && !levels->CurrentCheckPoint()->checkPoint->activeSelf();
           ++guard)
        RunFor(0.25);
    }
  }
};

// A restart (from the pause or the failure panel) and Next used to leave the old attempt behind:
// the food box gone from the kitchen, the dish on the counter, the vehicle drivable with its
// engine running. From every step of the route they now give exactly a fresh load's state.
TEST_F(RestartTest, RestartAndNextFromEveryStepGiveAFreshLoadsState) {
  engine::Prefs::Install(nullptr);
  std::map<int, std::map<std::string, std::string>> fresh;
  for (int level : {0, 1}) {
    LoadPlayScene(level);
    RunToOrder();
    fresh[level] = Snapshot();
  }
  struct Case {
    const char* name;
    int reached;        // checkpoints completed, each sequence run to its end
    bool reachOneMore;  // then reach the next and stop `after` seconds into its action
    double after;
    enum { Pause, Fail, Win, WinReplay } how;
  };
  const Case cases[] = {
      {"walking to the kitchen machine", 0, false, 0, Case::Pause},
      {"clock sweeping", 0, true, 5, Case::Pause},
      {"dish on the counter", 0, true, 11.25, Case::Pause},
      {"dish in hand", 1, false, 0, Case::Pause},
      {"food box carried", 2, false, 0, Case::Pause},
      {"getting on", 2, true, 0.5, Case::Pause},
      {"riding", 3, false, 0, Case::Pause},
      {"riding, failed", 3, false, 0, Case::Fail},
      {"walking to the customer", 4, false, 0, Case::Pause},
      {"customer holding the dish", 4, true, 1.25, Case::Pause},
      {"after the win, Next", 5, false, 0, Case::Win},
      {"after the win, Replay", 5, false, 0, Case::WinReplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Prefs::Install(nullptr);
    LoadPlayScene(0);
    RunToOrder();
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    gm->DismissDescriptionPanel();
    ASSERT_TRUE(gm->levelTimer->isRunning());
    CompleteCheckpoints(c.reached);
    if (c.reachOneMore) {
      ReachNow();
      RunFor(c.after);
    }
    int expectLevel = 0;
    switch (c.how) {
      case Case::Pause:
        gm->PauseGame();
        Frames(2);
        gm->StartLevel(false);
        break;
      case Case::Fail:
        gm->levelManager->LevelFailed();
        RunFor(1);
        ASSERT_TRUE(gm->uiManager->levelFailedPanel->activeSelf());
        gm->StartLevel(false);
        break;
      case Case::Win:
      case Case::WinReplay:
        RunFor(1);
        ASSERT_TRUE(gm->uiManager->levelCompletePanel->activeSelf());
        if (c.how == Case::Win) {
          gm->NextLevel();
          expectLevel = 1;
        } else {
          gm->StartLevel(true);
        }
        break;
    }
    RunToOrder();
    EXPECT_EQ(Differences(fresh[expectLevel], Snapshot()), "");
  }
}

// The box the customer takes shows the picture of the dish that was cooked, as the food box and
// the vehicle's box do, not the burger that the customer's own prop is made with.
TEST_F(RestartTest, TheCustomerTakesABoxWithThePictureOfTheCookedDish) {
  auto boxPicture = [](engine::GameObject& holder) -> std::string {
    engine::Transform* box = holder.transform().Find("Box");
    engine::Renderer* r = box ? box->gameObject().GetComponent<engine::Renderer>() : nullptr;
    return r && r->material() && r->material()->mainTexture ? r->material()->mainTexture->name
                                                            : "<none>";
  };
  for (int level : {0, 1, 2}) {  // a trifle, a burger and a lasagna
    SCOPED_TRACE(level);
    engine::Prefs::Install(nullptr);
    LoadPlayScene(level);
    RunToOrder();
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    gm->DismissDescriptionPanel();
    const std::string cooked = boxPicture(*gm->gameModels->foodBox);
    CompleteCheckpoints(4);
    ReachNow();
    RunFor(1.25);
    engine::GameObject* customer = gm->gameModels->Customer();
    ASSERT_NE(customer, nullptr);
    engine::GameObject& held = customer->transform().GetChild(0)->gameObject();
    ASSERT_TRUE(held.activeSelf()) << "the customer holds the food";
    EXPECT_EQ(boxPicture(held), cooked);
  }
}

// The program itself, through the driver (reach, wait, call, tap, print): levels 1, 3 and 6 from
// the order alert to the level-complete panel; a loss revived with a rewarded ad and won without
// the bonus, then a replay lost and restarted from the failure panel; a level reached by the next
// button that sends the player to the shop, whose select button brings them back to it; the back
// key closing the dialog on top before it pauses, resumes or asks to quit; the time running out
// while the earn-coins offer is open.
TEST(GamePlayScenarioTest, ScriptsGiveTheirExpectedLines) {
  const std::filesystem::path scripts = std::filesystem::path(KC_SOURCE_DIR) / "tests/play/scripts";
  for (const char* name : {"levels", "revive", "upgrade", "back", "offer"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("kc-play-" + std::string(name) + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    std::string cmd = std::string(KC_GAME_EXE) + " --headless --scene GamePlay --data-dir " +
                      data.string() + " --script " +
                      (scripts / (std::string(name) + ".script")).string() + " 2>/dev/null";
    const kctest::CommandRun run = kctest::RunCommand(cmd);
    std::filesystem::remove_all(data);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(PlayLines(run.out), PlayLines(ReadFile(scripts / (std::string(name) + ".expected"))));
  }
}

// Through the driver: from the food box the cook is walked to the motorbike with one held push,
// the way to the bike as the camera shows it when the push starts, which is towards the camera
// and past it. He keeps that way all along, and by the bike the walking camera has come round
// behind him instead of showing his face with the wall at its back.
TEST(GamePlayScenarioTest, OnTheWalkToTheBikeTheCameraComesRoundBehindTheCook) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("kc-walk-bike-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const std::filesystem::path script = data.string() + ".script";
  {
    std::ofstream out(script);
    out << "frames 76\ncall GameManager.DismissDescriptionPanel\nreach\nwait 12\nreach\n"
           "wait 1.5\nprint value LevelManager.level.currentCheckPoint\n"
           "joystick -0.79 -0.61\n";
    for (int i = 0; i < 9; ++i)
      out << "wait 0.5\nprint position Cook\nprint position \"Main Camera\"\n";
    out << "print value LevelManager.level.currentCheckPoint\nquit\n";
  }
  const kctest::CommandRun run =
      kctest::RunCommand(std::string(KC_GAME_EXE) + " --headless --scene GamePlay --data-dir " +
                         data.string() + " --script " + script.string() + " 2>/dev/null");
  std::filesystem::remove_all(data);
  std::filesystem::remove(script);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::vector<nlohmann::json> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 20u) << run.out;
  // On the step to the vehicle from first to last, walking.
  EXPECT_EQ(lines.front()["value"], 2);
  EXPECT_EQ(lines.back()["value"], 2);
  auto flat = [](const nlohmann::json& p) {
    return engine::Vector3{p["position"][0].get<float>(), 0, p["position"][2].get<float>()};
  };
  const engine::Vector3 wanted = engine::Vector3{-0.79f, 0, -0.61f}.Normalized();
  engine::Vector3 previous = flat(lines[1]);
  for (size_t i = 3; i + 1 < lines.size(); i += 2) {
    SCOPED_TRACE(fmt::format("{:.1f} s into the walk", 0.5 * double(i / 2 + 1)));
    const engine::Vector3 cook = flat(lines[i]);
    const engine::Vector3 step = cook - previous;
    previous = cook;
    // The camera at the push's start looked along +z, and the push goes that way all along,
    // give or take a slide along a counter's end.
    ASSERT_GT(step.Length(), 0.3f);
    EXPECT_GT(engine::Vector3::Dot(step.Normalized(), wanted), 0.9f);
  }
  const float yaw = lines[lines.size() - 3]["yaw"].get<float>() * engine::kDeg2Rad;
  const engine::Vector3 facing{std::sin(yaw), 0, std::cos(yaw)};
  EXPECT_GT(engine::Vector3::Dot(facing, wanted), 0.97f);
  const engine::Vector3 sight = flat(lines[lines.size() - 3]) - flat(lines[lines.size() - 2]);
  ASSERT_GT(sight.Length(), 0.5f);
  // Within 30 degrees of right behind him.
  EXPECT_GT(engine::Vector3::Dot(sight.Normalized(), facing), std::cos(30 * engine::kDeg2Rad))
      << "camera at " << lines[lines.size() - 2].dump() << ", cook at "
      << lines[lines.size() - 3].dump();
}

}  // namespace
}  // namespace game::testing
