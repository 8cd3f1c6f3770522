#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/scenes/MenuSettings.h"
#include "game/scenes/SceneCatalog.h"
#include "game/screens/ItemPurchaseConstroller.h"
#include "game/screens/LevelButtonController.h"
#include "game/screens/LevelController.h"
#include "game/screens/Loading.h"
#include "game/screens/MenuController.h"
#include "game/screens/ScrollCue.h"
#include "game/screens/VehicleSelection.h"
#include "platform/engine/core/Screen.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class MenuScenesTest : public testing::ScreensTest {
 protected:
  MenuScenesTest() { RegisterGameScenes(*engine_); }
  void Press(const char* path) {
    engine::GameObject* o = engine_->FindByPath(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_NE(o->GetComponent<engine::Button>(), nullptr) << path;
    EXPECT_TRUE(o->GetComponent<engine::Button>()->Press()) << path;
  }
  std::string Scene() { return engine_->activeScene()->name(); }
};

TEST_F(MenuScenesTest, EverySceneBuildsWithItsBindingsAndNoError) {
  for (const char* name : {kBootScene, "MenuScene", "VehicleSelectionScene", "LevelSelectionScene",
                           "ItemPurchaseScene"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine_->LoadScene(name));
    Frames(2);
    EXPECT_EQ(Scene(), name);
  }
  EXPECT_TRUE(log.At(engine::LogLevel::Error).empty()) << log.At(engine::LogLevel::Error).front();
}

// Adds the rectangle to `out` when a corner of it lies off a w x h screen.
void CollectIfCut(const engine::RectTransform& rt, int w, int h, std::vector<std::string>& out) {
  for (const engine::Vector3& c : rt.worldCorners())
    if (c.x < -0.5f || c.y < -0.5f || c.x > w + 0.5f || c.y > h + 0.5f) {
      out.push_back(fmt::format("{} at ({:.0f}, {:.0f})", rt.gameObject().name, c.x, c.y));
      return;
    }
}

// Counts every button a screen shows and lists those, outside scrolled lists (whose mask cuts them
// on purpose), whose rectangle is not wholly on the screen.
int CollectCutButtons(const engine::Transform& t, int w, int h, std::vector<std::string>& out) {
  const engine::GameObject& go = t.gameObject();
  if (!go.activeInHierarchy() || go.GetComponent<engine::RectMask>()) return 0;
  int seen = 0;
  if (go.GetComponent<engine::Button>())
    if (const auto* rt = go.GetComponent<engine::RectTransform>()) {
      ++seen;
      CollectIfCut(*rt, w, h, out);
    }
  for (int i = 0; i < t.childCount(); ++i) seen += CollectCutButtons(*t.GetChild(i), w, h, out);
  return seen;
}

TEST_F(MenuScenesTest, EveryButtonOfEveryScreenAndTheTimerPlateAreWholeOnPhoneAndTabletScreens) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{1920, 1080}, Size{2340, 1080}, Size{2400, 1080},
                    Size{2048, 1536}, Size{2732, 2048}}) {
    engine::Screen::SetResolution(size.w, size.h);
    for (const char* name : {"MenuScene", "VehicleSelectionScene", "LevelSelectionScene",
                             "ItemPurchaseScene", "GamePlay"}) {
      SCOPED_TRACE(fmt::format("{} at {}x{}", name, size.w, size.h));
      ASSERT_TRUE(engine_->LoadScene(name));
      Frames(2);
      engine::GameObject* canvas = engine_->FindByPath("Canvas");
      ASSERT_NE(canvas, nullptr);
      std::vector<std::string> cut;
      // The screen's own buttons were found, so an empty list means they fit.
      EXPECT_GE(CollectCutButtons(canvas->transform(), size.w, size.h, cut), 2);
      // Not a button, but read all through a level, so a cut edge shows all the time.
      if (std::string(name) == "GamePlay") {
        engine::GameObject* plate = engine_->FindByPath("Canvas/TimerLayer/TimerPlate");
        ASSERT_NE(plate, nullptr);
        ASSERT_TRUE(plate->activeInHierarchy());
        CollectIfCut(*plate->GetComponent<engine::RectTransform>(), size.w, size.h, cut);
      }
      EXPECT_TRUE(cut.empty()) << fmt::format("{}", fmt::join(cut, "; "));
    }
  }
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

TEST_F(MenuScenesTest, TheBootSceneKeepsTheServicesAndTheMusic) {
  ASSERT_TRUE(engine_->LoadScene(kBootScene));
  Frames(1);
  Loading* boot = engine_->FindObjectOfType<Loading>();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->disableGoogleGdpr, MenuSettings::Get().disableGoogleGdpr);
  EXPECT_EQ(boot->privacyPolicyUrl, MenuSettings::Get().privacyPolicy);
  Press("Canvas/GDPR_Popup/AcceptButton");
  Seconds(2.5);
  EXPECT_EQ(Scene(), "MenuScene");
  // The facade with its mediation and the timed tasks came along.
  EXPECT_NE(engine_->FindByPath("Services"), nullptr);
  EXPECT_NE(engine_->FindByPath("AudioManager"), nullptr);
}

// The screens' backdrops and the loading screen cover a wide phone or a tablet edge to edge,
// instead of a 16:9 card with the clear colour in bands beside or above it.
TEST_F(MenuScenesTest, BackdropsAndTheLoadingScreenFillEveryScreenShape) {
  const struct {
    const char* scene;
    const char* path;
  } covers[] = {
      {kBootScene, "Canvas/Splash"},
      {"LevelSelectionScene", "Canvas/Background"},
      {"ItemPurchaseScene", "Canvas/Background"},
      {"MenuScene", "Canvas/LevelLoader"},
      {"VehicleSelectionScene", "Canvas/LevelLoader"},
      {"LevelSelectionScene", "Canvas/LevelLoader"},
      {"ItemPurchaseScene", "Canvas/LevelLoader"},
      {"GamePlay", "Canvas/LevelLoader"},
  };
  for (auto [w, h] : {std::pair{1280, 720}, {2400, 1080}, {2048, 1536}}) {
    engine::Screen::SetResolution(w, h);
    for (const auto& cover : covers) {
      SCOPED_TRACE(fmt::format("{} {} at {}x{}", cover.scene, cover.path, w, h));
      ASSERT_TRUE(engine_->LoadScene(cover.scene));
      Frames(1);
      engine::GameObject* o = engine_->FindByPath(cover.path);
      ASSERT_NE(o, nullptr);
      o->SetActive(true);
      Frames(1);
      float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
      for (const engine::Vector3& c : o->GetComponent<engine::RectTransform>()->worldCorners()) {
        left = std::min(left, c.x);
        bottom = std::min(bottom, c.y);
        right = std::max(right, c.x);
        top = std::max(top, c.y);
      }
      EXPECT_LE(left, 0.5f);
      EXPECT_LE(bottom, 0.5f);
      EXPECT_GE(right, w - 0.5f);
      EXPECT_GE(top, h - 0.5f);
    }
  }
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

TEST_F(MenuScenesTest, ButtonsLeadWhereTheySay) {
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
  ASSERT_TRUE(engine_->LoadScene("MenuScene"));
  Frames(2);
  const struct {
    const char* button;
    const char* scene;
  } hops[] = {
      {"Canvas/PlayButton", "VehicleSelectionScene"},
      {"Canvas/BackButton", "MenuScene"},
      {"Canvas/ShopButton", "ItemPurchaseScene"},
      {"Canvas/BackButton", "LevelSelectionScene"},
      {"Canvas/BackButton", "VehicleSelectionScene"},
      {"Canvas/NextButton", "LevelSelectionScene"},
      {"Canvas/ScrollView/Content/Level1", "GamePlay"},
  };
  for (auto& hop : hops) {
    SCOPED_TRACE(hop.button);
    Press(hop.button);
    // Through the loading screen, which holds three seconds before a level.
    Seconds(3.5);
    EXPECT_EQ(Scene(), hop.scene);
  }
}

TEST_F(MenuScenesTest, TheLevelListHasAButtonForEveryLevel) {
  ASSERT_TRUE(engine_->LoadScene("LevelSelectionScene"));
  Frames(2);
  LevelController* screen = engine_->FindObjectOfType<LevelController>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->contentContainer->childCount(), 20);
  EXPECT_EQ(screen->contentContainer->GetChild(19)
                ->gameObject()
                .GetComponent<LevelButtonController>()
                ->levelText->text(),
            "Level 20");
}

// More cards than fit: an arrow shows at each end with cards beyond it, pages the list that way
// and hides at the list's end; the list still opens at its first card.
TEST_F(MenuScenesTest, TheLevelListsArrowsShowWhileCardsLieBeyondAnEnd) {
  for (auto [w, h] : {std::pair{1280, 720}, {2400, 1080}, {2048, 1536}}) {
    SCOPED_TRACE(fmt::format("{}x{}", w, h));
    engine::Screen::SetResolution(w, h);
    ASSERT_TRUE(engine_->LoadScene("LevelSelectionScene"));
    Frames(2);
    EXPECT_TRUE(engine_->FindByPath("Canvas/NextPage")->activeSelf()) << "shown from the start";
    // The list springs to its first card as it opens.
    Seconds(0.5);
    ScrollCue* cue = engine_->FindObjectOfType<ScrollCue>();
    ASSERT_NE(cue, nullptr);
    engine::GameObject* previous = engine_->FindByPath("Canvas/PreviousPage");
    engine::GameObject* next = engine_->FindByPath("Canvas/NextPage");
    ASSERT_TRUE(previous && next);
    float before = 0, after = 0;
    ASSERT_TRUE(cue->Beyond(&before, &after));
    EXPECT_NEAR(before, 0, ScrollCue::kSlack) << "the list opens at its first card";
    EXPECT_GT(after, 1000);
    EXPECT_FALSE(previous->activeSelf());
    EXPECT_TRUE(next->activeSelf());

    // Four cards of 20 beyond what one view shows: three pages on to the end.
    int pages = 0;
    while (next->activeSelf() && pages < 10) {
      Press("Canvas/NextPage");
      Seconds(0.5);
      ++pages;
      EXPECT_TRUE(previous->activeSelf()) << pages;
    }
    EXPECT_EQ(pages, 3);
    ASSERT_TRUE(cue->Beyond(&before, &after));
    EXPECT_NEAR(after, 0, ScrollCue::kSlack);
    EXPECT_FALSE(next->activeSelf());

    Press("Canvas/PreviousPage");
    Seconds(0.5);
    EXPECT_TRUE(next->activeSelf()) << "one page back, the end lies beyond again";
    for (int i = 0; i < 2; ++i) {
      Press("Canvas/PreviousPage");
      Seconds(0.5);
    }
    ASSERT_TRUE(cue->Beyond(&before, &after));
    EXPECT_NEAR(before, 0, ScrollCue::kSlack);
    EXPECT_FALSE(previous->activeSelf());
  }
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

}  // namespace
}  // namespace game
