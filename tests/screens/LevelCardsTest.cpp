// The level list's cards: each shows its level's dish as a picture over a short line naming it,
// a locked one dimmed; a dish without a picture, or levels that cannot be read, show a covered
// plate and say so.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/LevelManager.h"
#include "game/scenes/GamePlayLevels.h"
#include "game/scenes/SceneCatalog.h"
#include "game/screens/LevelCard.h"
#include "game/world/DishIcons.h"
#include "game/world/DishTextures.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/ContentCopy.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Pins how an order line is shortened: "Deliver " and a count of 1 are dropped, a larger count
// stays, and further dishes become a number on a second line. Three dishes therefore give the
// first name and "and 2 more". The "and" inside "Fish and Chips" must not split the name, while
// the one before "1 Beef Steak" must. A line without the prefix is shown unchanged, and a bare
// prefix gives an empty text.
TEST(LevelCardTest, TheCardNamesTheFirstDishAndHowManyMore) {
  struct Case {
    const char* line;
    const char* shown;
  };
  for (const Case& c : {
           Case{"Deliver 1 Trifle", "Trifle"},
           Case{"Deliver 2 Vevedod Edivu Durore", "2 Vevedod Edivu Durore"},
           Case{"Deliver 1 King Jr. Meal and 1 Cottage Pie", "King Jr. Meal\nand 1 more"},
           Case{"Deliver 1 King Jr. Meal, 1 Bacon Cheese Burger and 1 Cottage Pie",
                "King Jr. Meal\nand 2 more"},
           Case{"Deliver 1 Fish and Chips", "Fish and Chips"},
           Case{"Deliver 1 Fish and Chips and 1 Beef Steak", "Fish and Chips\nand 1 more"},
           Case{"Deliver 1 Steak & potato", "Steak & potato"},
           Case{"Deliver ", ""},
           Case{"Free lunch", "Free lunch"},
       }) {
    EXPECT_EQ(LevelCardDish(c.line), c.shown) << c.line;
  }
  // Every order of the game fits two lines: one dish, and at most a count of the rest.
  for (const LevelManager::Order& order : LevelManager::Orders()) {
    const std::string shown = LevelCardDish(order.line);
    EXPECT_FALSE(shown.empty()) << order.line;
    EXPECT_LE(std::count(shown.begin(), shown.end(), '\n'), 1) << order.line;
    // Only the first line is measured, or the whole text when there is no line break.
    EXPECT_LE(shown.find('\n') == std::string::npos ? shown.size() : shown.find('\n'), 24u)
        << order.line;
  }
}

TEST(DishIconTest, EachDishHasItsOwnPictureAndAnyOtherACoveredPlateWithAWarning) {
  kctest::LogLines log;
  // Pictures left by an earlier test would let the lookups below succeed without DishIconFor
  // registering anything.
  engine::TextureLibrary::Clear();
  std::set<std::string> names;
  for (std::string_view tag : kDishTextureNames) {
    const std::string name = DishIconFor(tag, "level 1");
    EXPECT_EQ(name, DishIconName(tag));
    const engine::Texture* t = engine::TextureLibrary::Find(name).get();
    ASSERT_NE(t, nullptr) << name << " is registered";
    // The set drops duplicates, so two dishes sharing a name would make its size fall short of the
    // number of tags.
    names.insert(name);
  }
  EXPECT_EQ(names.size(), kDishTextureNames.size()) << "one picture per dish";
  EXPECT_TRUE(log.Warnings().empty());
  // The pictures differ: no two dishes look alike.
  for (std::string_view a : kDishTextureNames)
    for (std::string_view b : kDishTextureNames)
      if (a < b) {
        const auto ta = MakeDishIcon(a), tb = MakeDishIcon(b);
        int differ = 0;
        // Samples every fourth pixel in both directions, one in sixteen, to keep the pairwise
        // comparison cheap. A 128 by 128 picture would give 32 * 32 = 1024 samples, of which more
        // than 100 must differ.
        for (int y = 0; y < ta->height; y += 4)
          for (int x = 0; x < ta->width; x += 4) differ += ta->GetPixel(x, y) != tb->GetPixel(x, y);
        EXPECT_GT(differ, 100) << a << " and " << b;
      }

  // Tags match exactly: a lower-case first letter or a trailing space is already an unknown dish.
  for (const char* tag : {"Sushi", "", "burger", "Burger "}) {
    SCOPED_TRACE(std::string("\"") + tag + "\"");
    EXPECT_EQ(DishIconFor(tag, "level 7"), kCoveredDishIcon);
    ASSERT_FALSE(log.Warnings().empty());
    EXPECT_THAT(log.Warnings().back(),
                ::testing::HasSubstr(fmt::format("level 7: the dish \"{}\" has no picture", tag)));
  }
  EXPECT_NE(engine::TextureLibrary::Find(kCoveredDishIcon), nullptr);
  // MakeDishIcon answers an unknown tag with null; putting the covered plate in its place is left
  // to DishIconFor.
  EXPECT_EQ(MakeDishIcon("Sushi"), nullptr);
  engine::TextureLibrary::Clear();
}

// Loads the real level selection scene and reads its cards by object path, so renaming a node in
// that hierarchy breaks these tests.
class LevelCardsTest : public testing::ScreensTest {
 protected:
  LevelCardsTest() { RegisterGameScenes(*engine_); }
  // The texture library is reached through static calls, not through the engine, so it is emptied
  // here to keep pictures out of later tests.
  ~LevelCardsTest() override { engine::TextureLibrary::Clear(); }
  // A copy of the game's content with levels.json replaced by `levels`.
  void SpoilLevels(const std::string& levels) {
    content_.reset();  // a fresh copy each time
    content_.emplace("cards");
    content_->Write("levels.json", levels);
  }
  // The picture on each card, in level order.
  std::vector<std::string> Pictures() {
    // Each call loads the scene again, so the cards follow whatever levels.json is in place at
    // that moment. This is why SpoilLevels has to come before it.
    EXPECT_TRUE(engine_->LoadScene("LevelSelectionScene"));
    Frames(2);
    std::vector<std::string> out;
    // Card names count from 1, so index 0 is Level1.
    for (size_t i = 0; i < LevelManager::Orders().size(); ++i) {
      const std::string path =
          fmt::format("Canvas/ScrollView/Content/Level{}/DishPlate/DishPicture", i + 1);
      engine::GameObject* o = engine_->FindByPath(path);
      const engine::Image* image = o ? o->GetComponent<engine::Image>() : nullptr;
      EXPECT_NE(image, nullptr) << path;
      // Returns a short list on a missing card; the callers assert the size before they index into
      // it.
      if (!image) return out;
      EXPECT_NE(engine::TextureLibrary::Find(image->sprite()), nullptr) << path;
      // A locked card shows the same dish, dimmed under its cover.
      const std::string locked =
          fmt::format("Canvas/ScrollView/Content/Level{}/Lock/DishPlate/DishPicture", i + 1);
      engine::GameObject* l = engine_->FindByPath(locked);
      const engine::Image* dimmed = l ? l->GetComponent<engine::Image>() : nullptr;
      EXPECT_NE(dimmed, nullptr) << locked;
      if (dimmed) {
        EXPECT_EQ(dimmed->sprite(), image->sprite()) << locked;
        EXPECT_LT(dimmed->color().a, 1.0f) << locked;
      }
      out.push_back(image->sprite());
    }
    return out;
  }
  // Stays empty in tests that do not call SpoilLevels.
  std::optional<kctest::ContentCopy> content_;
};

TEST_F(LevelCardsTest, EveryCardShowsThePictureOfItsLevelsDishAndItsName) {
  std::string error;
  // Read separately from the scene, so the cards are compared with the level data and not with
  // themselves.
  const auto levels = LoadGamePlayLevels(&error);
  ASSERT_TRUE(levels) << error;
  const std::vector<std::string> pictures = Pictures();
  ASSERT_EQ(pictures.size(), levels->size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(fmt::format("level {}", i + 1));
    EXPECT_EQ(pictures[i], DishIconName((*levels)[i].dishTag));
    engine::GameObject* dish =
        engine_->FindByPath(fmt::format("Canvas/ScrollView/Content/Level{}/Dish", i + 1));
    ASSERT_NE(dish, nullptr);
    EXPECT_EQ(dish->GetComponent<engine::Text>()->text(),
              LevelCardDish(LevelManager::Orders()[i].line));
  }
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(LevelCardsTest, EveryLevelCooksTheFirstDishItsOrderNames) {
  // What each dish an order line can name is made as; the longest name that starts the line
  // after "Deliver N " is its first dish.
  struct Case {
    std::string_view ordered;
    const char* dish;
  };
  const Case cases[] = {
      {"Trifle", "Trifle"},
      {"Bacon Burger", "Burger"},
      {"Bacon Cheese Burger", "Burger"},
      {"Vevedod Edivu Durore", "Lasagna"},
      {"King Jr. Meal", "King Deal"},
      {"Chicken Pizza", "Pizza"},
      {"Special Pizza", "Pizza"},
      {"Pepperoni Pizza", "Pizza"},
      {"Beef Steak", "Steak"},
      {"Steak & potato", "Steak"},
      {"Lamb Steak", "Steak"},
      {"Fish and Chips", "Fish"},
  };
  std::string error;
  const auto levels = LoadGamePlayLevels(&error);
  ASSERT_TRUE(levels) << error;
  ASSERT_EQ(levels->size(), LevelManager::Orders().size());
  for (size_t i = 0; i < levels->size(); ++i) {
    const std::string_view line = LevelManager::Orders()[i].line;
    SCOPED_TRACE(fmt::format("level {}: {}", i + 1, line));
    // The search starts just after the prefix and finds the space that ends the count. In "Deliver
    // 2 Vevedod Edivu Durore" it starts at index 8, finds the space at 9, and the name begins at
    // 10. A count of several digits works too.
    const size_t space = line.find(' ', std::string_view("Deliver ").size());
    // Without this stop, npos + 1 would wrap to 0 and the whole line would be taken as the dish.
    ASSERT_NE(space, std::string_view::npos);
    const std::string_view first = line.substr(space + 1);
    // Only the start of the remaining text is compared, so any further dishes in the order are
    // ignored. An order whose first dish is not in the table leaves this null and stops the test.
    const Case* match = nullptr;
    for (const Case& c : cases)
      if (first.starts_with(c.ordered) && (!match || c.ordered.size() > match->ordered.size()))
        match = &c;
    ASSERT_NE(match, nullptr) << "no dish is made for this order";
    // Name and tag are checked separately because the pictures are looked up by tag alone.
    EXPECT_EQ((*levels)[i].dishName, match->dish);
    EXPECT_EQ((*levels)[i].dishTag, match->dish);
  }
}

TEST_F(LevelCardsTest, AnUnknownDishOrUnreadableLevelsShowACoveredPlateAndSaySo) {
  // Level 3's dish tag spoilt: that card alone shows the cover, and the log names it.
  std::ifstream in(fs::path(KC_SOURCE_DIR) / "content" / "levels.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  // Index 2 is level 3. Only the tag changes, so the file still parses and the other cards keep
  // their pictures.
  doc["levels"][2]["dish"]["tag"] = "Sushi";
  SpoilLevels(doc.dump());
  std::vector<std::string> pictures = Pictures();
  ASSERT_EQ(pictures.size(), 20u);
  EXPECT_EQ(pictures[2], kCoveredDishIcon);
  // Exactly one cover shows that a bad tag does not spread to the other nineteen cards.
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), kCoveredDishIcon), 1);
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Warning, "level list: level 3: the dish \"Sushi\" has no picture"));

  // Levels that cannot be read: every card is covered, and one error says why.
  SpoilLevels("{ \"levels\": [ ");
  // Loading again replaces the earlier cards, so the result comes from the broken file alone.
  pictures = Pictures();
  ASSERT_EQ(pictures.size(), 20u);
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), kCoveredDishIcon), 20);
  const std::vector<std::string> errors = log.Errors();
  // The log is not cleared between the two halves, so a single error also shows that the unknown
  // dish was only a warning, and that the unreadable file is reported once, not once per card.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("levels.json"));
  EXPECT_THAT(errors[0], ::testing::HasSubstr("every card shows a covered plate"));
}

}  // namespace
}  // namespace game
