// The pictures the menu's images name: each is drawn in code with a transparent surround, and
// the menu scene has every name it uses in the texture library, where the renderer finds it.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/scenes/SceneCatalog.h"
#include "game/screens/MenuController.h"
#include "game/screens/RateGame.h"
#include "game/world/MenuSprites.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Image.h"
#include "platform/icons/Icons.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

TEST(MenuSpritesTest, EachSpriteIsAShapeOnATransparentSquare) {
  std::set<std::vector<uint8_t>> seen;
  for (std::string_view name : kMenuSpriteNames) {
    SCOPED_TRACE(std::string(name));
    auto t = MakeMenuSprite(name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, name);
    ASSERT_EQ(t->width, kMenuSpriteSize);
    ASSERT_EQ(t->height, kMenuSpriteSize);
    ASSERT_EQ(t->pixels.size(), static_cast<size_t>(kMenuSpriteSize * kMenuSpriteSize));
    const int n = kMenuSpriteSize - 1;
    for (auto [x, y] : {std::pair{0, 0}, {n, 0}, {0, n}, {n, n}})
      EXPECT_EQ(t->GetPixel(x, y).a, 0) << "corner " << x << "," << y;
    int opaque = 0, clear = 0;
    std::vector<uint8_t> key;
    for (const auto& p : t->pixels) {
      opaque += p.a == 255;
      clear += p.a == 0;
      key.insert(key.end(), {p.r, p.g, p.b, p.a});
    }
    // A shape, neither a speck nor the whole square.
    EXPECT_GT(opaque, kMenuSpriteSize * kMenuSpriteSize / 8);
    EXPECT_GT(clear, kMenuSpriteSize * kMenuSpriteSize / 4);
    EXPECT_TRUE(seen.insert(key).second) << "drawn the same as another sprite";
  }
  EXPECT_EQ(MakeMenuSprite("ArrowDim"), nullptr);
  EXPECT_EQ(MakeMenuSprite(""), nullptr);
}

// The left row of the main menu used to point right like the right row.
TEST(MenuSpritesTest, TheLeftChevronsPointLeftAndTheRightOnesRight) {
  // The tip of a chevron stands at 0.7 of the width on the side it points to, mid-height.
  const int tip = static_cast<int>(0.7f * kMenuSpriteSize), mid = kMenuSpriteSize / 2;
  const int back = kMenuSpriteSize - 1 - tip;
  for (auto [name, left] : {std::pair{kArrowDullSprite, false},
                            {kArrowBrightSprite, false},
                            {kArrowLeftDullSprite, true},
                            {kArrowLeftBrightSprite, true}}) {
    SCOPED_TRACE(name);
    auto t = MakeMenuSprite(name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetPixel(left ? back : tip, mid).a, 255);
    EXPECT_EQ(t->GetPixel(left ? tip : back, mid).a, 0);
  }
}

class MenuSceneSpritesTest : public testing::ScreensTest {
 protected:
  MenuSceneSpritesTest() {
    engine::TextureLibrary::Clear();
    RegisterGameScenes(*engine_);
  }
  ~MenuSceneSpritesTest() override { engine::TextureLibrary::Clear(); }
};

TEST_F(MenuSceneSpritesTest, EachRowOfTheMainMenuPointsOutwards) {
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
  ASSERT_TRUE(engine_->LoadScene("MenuScene"));
  Frames(2);
  MenuController* menu = engine_->FindObjectOfType<MenuController>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->leftDullArrow, kArrowLeftDullSprite);
  EXPECT_EQ(menu->leftBrightArrow, kArrowLeftBrightSprite);
  EXPECT_EQ(menu->rightDullArrow, kArrowDullSprite);
  EXPECT_EQ(menu->rightBrightArrow, kArrowBrightSprite);
  for (auto [row, left] : {std::pair{"Canvas/LeftBlinker", true}, {"Canvas/RightBlinker", false}})
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* arrow =
          engine_->FindByPath(row + std::string("/Arrow") + std::to_string(i));
      ASSERT_NE(arrow, nullptr);
      EXPECT_EQ(arrow->GetComponent<engine::Image>()->sprite(),
                left ? kArrowLeftDullSprite : kArrowDullSprite);
    }
}

TEST_F(MenuSceneSpritesTest, EverySpriteTheMenuNamesIsRegistered) {
  engine::Prefs::SetString(GameConstants::LAST_DATE_TIME, testing::kNow.Format());
  ASSERT_TRUE(engine_->LoadScene("MenuScene"));
  Frames(2);
  engine::GameObject* canvas = engine_->FindByPath("Canvas");
  ASSERT_NE(canvas, nullptr);
  std::set<std::string> used;
  const auto collect = [&] {
    for (engine::Image* image : canvas->GetComponentsInChildren<engine::Image>(true))
      if (!image->sprite().empty()) used.insert(image->sprite());
  };
  collect();
  // What the screens switch the images to: the lit arrows and the lit stars.
  MenuController* menu = engine_->FindObjectOfType<MenuController>();
  ASSERT_NE(menu, nullptr);
  for (const std::string* s : {&menu->leftDullArrow, &menu->leftBrightArrow, &menu->rightDullArrow,
                               &menu->rightBrightArrow})
    used.insert(*s);
  auto rates = canvas->GetComponentsInChildren<RateGame>(true);
  ASSERT_EQ(rates.size(), 1u);
  used.insert(rates[0]->activeStarSprite);
  used.insert(rates[0]->deactiveStarSprite);
  // The first arrow of each row is lit a second in.
  Seconds(1.5);
  int lit = 0;
  for (engine::Image* image : canvas->GetComponentsInChildren<engine::Image>(true))
    lit += image->sprite() == kArrowBrightSprite || image->sprite() == kArrowLeftBrightSprite;
  EXPECT_EQ(lit, 2);
  collect();

  for (const std::string& name : used) {
    SCOPED_TRACE(name);
    auto t = engine::TextureLibrary::Find(name);
    ASSERT_TRUE(t) << "no texture registered for a sprite the menu names";
    EXPECT_TRUE(t->hasPixels());
  }
  // And every menu sprite is drawn somewhere (the rest are the icon set's).
  for (std::string_view name : kMenuSpriteNames) EXPECT_TRUE(used.count(std::string(name))) << name;
}

TEST_F(MenuSceneSpritesTest, TheLevelButtonsPlayBadgesAreRegisteredSprites) {
  ASSERT_TRUE(engine_->LoadScene("LevelSelectionScene"));
  Frames(2);
  engine::GameObject* canvas = engine_->FindByPath("Canvas");
  ASSERT_NE(canvas, nullptr);
  int badges = 0;
  for (engine::Image* image : canvas->GetComponentsInChildren<engine::Image>(true)) {
    if (image->sprite().empty()) continue;
    EXPECT_TRUE(engine::TextureLibrary::Find(image->sprite())) << image->sprite();
    badges += image->sprite() == icons::kPlay;
  }
  EXPECT_EQ(badges, 20);
}

}  // namespace
}  // namespace game
