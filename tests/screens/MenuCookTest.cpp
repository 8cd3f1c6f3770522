// The cook on the main menu is alive: his animator plays its Idle state, and his head and body
// move through it; an idle that cannot be read leaves him standing still, and the log says why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/scenes/SceneCatalog.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/content/Prefab.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/ContentCopy.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class MenuCookTest : public testing::ScreensTest {
 protected:
  MenuCookTest() { RegisterGameScenes(*engine_); }
  ~MenuCookTest() override { engine::TextureLibrary::Clear(); }
  // A copy of the game's content with the menu cook's idle replaced by `text`.
  void SpoilIdle(const std::string& text) {
    content_.reset();  // a fresh copy each time
    content_.emplace("menu-cook");
    content_->Write("animations/menu_cook.json", text);
  }
  engine::GameObject* Cook() {
    EXPECT_TRUE(engine_->LoadScene("MenuScene"));
    Frames(2);
    engine::GameObject* cook = engine_->FindByPath("Cook");
    EXPECT_NE(cook, nullptr);
    return cook;
  }
  std::optional<kctest::ContentCopy> content_;
};

TEST_F(MenuCookTest, TheCookPlaysHisIdleAndMovesThroughIt) {
  engine::GameObject* cook = Cook();
  ASSERT_NE(cook, nullptr);
  auto* animator = cook->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->controller(), nullptr);
  EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
  engine::Transform* head = cook->transform().Find("Body/Head");
  engine::Transform* body = cook->transform().Find("Body");
  ASSERT_NE(head, nullptr);
  ASSERT_NE(body, nullptr);
  // Over a few seconds he looks about and sways: his head turns and his body rises and falls.
  float turnMin = 1e9f, turnMax = -1e9f, riseMin = 1e9f, riseMax = -1e9f;
  const float start = animator->GetNormalizedTime(0);
  for (int i = 0; i < 60 * 6; ++i) {
    Frames(1);
    float yaw = head->localEulerAngles().y;
    if (yaw > 180) yaw -= 360;
    turnMin = std::min(turnMin, yaw);
    turnMax = std::max(turnMax, yaw);
    riseMin = std::min(riseMin, body->localPosition().y);
    riseMax = std::max(riseMax, body->localPosition().y);
  }
  EXPECT_EQ(animator->GetCurrentStateName(0), "Idle") << "he stays in it";
  EXPECT_GT(animator->GetNormalizedTime(0), start);
  EXPECT_GT(turnMax - turnMin, 20.0f) << "he looks up and down the street";
  EXPECT_GT(riseMax - riseMin, 0.01f) << "he breathes";
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(MenuCookTest, AnIdleThatCannotBePlayedLeavesTheCookStillAndSaysWhy) {
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  };
  const std::string clip =
      R"({"name": "menu_cook", "parameters": [], "clips": [{"name": "Idle", "length": 2,)"
      R"( "loop": true, "tracks": [{"path": "Body/Tail", "rotation": [{"time": 0,)"
      R"( "value": [0, 0, 0]}]}]}], "layers": [{"name": "Base", "states": [{"name": "Idle",)"
      R"( "clip": "Idle"}]}]})";
  for (const Case& c :
       {Case{"not JSON", "{ \"clips\": ", "menu_cook.json"},
        Case{"no layers", R"({"name": "menu_cook", "clips": []})", "menu_cook.json"},
        Case{"a part he does not have", clip, "\"Body/Tail\""}}) {
    SCOPED_TRACE(c.what);
    SpoilIdle(c.text);
    engine::GameObject* cook = Cook();
    ASSERT_NE(cook, nullptr) << "the menu goes on with its cook";
    EXPECT_EQ(cook->GetComponent<engine::Animator>(), nullptr);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_THAT(log.Errors().back(), ::testing::HasSubstr(c.said));
    EXPECT_THAT(log.Errors().back(), ::testing::HasSubstr("the cook stands still"));
    EXPECT_NE(engine_->FindByPath("Canvas/PlayButton"), nullptr);
  }
}

}  // namespace
}  // namespace game
