// The showroom scene as the game builds it: the play scene's own vehicle prefabs on the stand,
// in the catalogue's order, riders and food hidden, held still while one turns; a vehicle file
// that cannot be read is named in the log and leaves an empty place, the rest still shown.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/progress/GameConstants.h"
#include "game/scenes/SceneCatalog.h"
#include "game/screens/VehicleSelection.h"
#include "game/world/DishTextures.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/ContentCopy.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Open() loads the scene and fills stage and room, which stay null until then; a test may call it
// again after changing the content. The child index under the stage is the vehicle number that
// VehicleSelection uses.
class ShowroomSceneTest : public testing::ScreensTest {
 protected:
  ShowroomSceneTest() { RegisterGameScenes(*engine_); }
  ~ShowroomSceneTest() override { engine::TextureLibrary::Clear(); }
  // Hands its results back through stage and room because gtest's ASSERT macros can only be used
  // in a function that returns void.
  void Open() {
    ASSERT_TRUE(engine_->LoadScene("VehicleSelectionScene"));
    Frames(2);
    stage = engine_->FindByPath("Showroom");
    ASSERT_NE(stage, nullptr);
    room = stage->GetComponent<VehicleSelection>();
    ASSERT_NE(room, nullptr);
  }
  // Goes by position under the stage, not by name, so it also finds the empty place of a vehicle
  // that could not be loaded.
  engine::GameObject* Model(int i) { return &stage->transform().GetChild(i)->gameObject(); }
  // A copy of the game's content to spoil; the scene reads it from there.
  fs::path CopyContent() {
    content_.reset();  // a fresh copy each time
    content_.emplace("showroom");
    return content_->path();
  }
  static void ExpectAt(engine::GameObject* m, engine::Vector3 at) {
    const engine::Vector3 p = m->transform().position();
    EXPECT_NEAR(p.x, at.x, 1e-4f) << m->name;
    EXPECT_NEAR(p.y, at.y, 1e-4f) << m->name;
    EXPECT_NEAR(p.z, at.z, 1e-4f) << m->name;
  }

  engine::GameObject* stage = nullptr;
  VehicleSelection* room = nullptr;
  std::optional<kctest::ContentCopy> content_;
};

TEST_F(ShowroomSceneTest, TheFourModelsAreThePlaySceneVehiclesInTheirOrder) {
  Open();
  ASSERT_EQ(stage->transform().childCount(), 4);
  RegisterGameTextures();
  const char* const names[] = {"Motorbike1", "Motorbike2", "Van1", "Van2"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    engine::GameObject* m = Model(i);
    EXPECT_EQ(m->name, names[i]);
    std::string error;
    // Reading the prefab here again takes the expected number of direct children from the
    // vehicle's own file, so adding a part to that file needs no change in this test.
    auto prefab = engine::Prefab::Load(VehicleSelection::kVehiclePrefabs[i], &error);
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(m->name, prefab->root().name);
    EXPECT_EQ(m->transform().childCount(), static_cast<int>(prefab->root().children.size()));
    EXPECT_EQ(m->activeSelf(), i == 0) << "only the first is on the stand at the start";
    auto* body = m->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->constraints(), static_cast<int>(engine::RigidbodyConstraints::FreezeAll));
    // Only the two motorbikes have a rider and a food box to hide. Both must still be found, since
    // they are switched off rather than removed.
    if (i < 2) {
      engine::Transform* rider = m->transform().Find("Lean/PlayerModel");
      ASSERT_NE(rider, nullptr);
      EXPECT_FALSE(rider->gameObject().activeSelf());
      engine::Transform* food = m->transform().Find("Lean/Carrier/FoodBox");
      ASSERT_NE(food, nullptr);
      EXPECT_FALSE(food->gameObject().activeSelf());
    }
    // The argument true takes in inactive objects; without it models 1 to 3, which are off at this
    // point, would count as having no meshes.
    EXPECT_FALSE(m->GetComponentsInChildren<engine::MeshRenderer>(true).empty());
  }
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.At(engine::LogLevel::Error).empty()) << log.At(engine::LogLevel::Error).front();
}

TEST_F(ShowroomSceneTest, EachVehicleStaysOnTheStandAndTurns) {
  Open();
  const engine::Vector3 stand{1, 0.4f, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      room->Forward();
      // Browsing is refused while a slide runs and the model is off its place until the end, so
      // the wait goes a little past the slide.
      Seconds(VehicleSelection::kSlideSeconds + 0.1);
    }
    ASSERT_EQ(room->SelectedVehicle(), i);
    engine::GameObject* m = Model(i);
    ASSERT_TRUE(m->activeSelf());
    ExpectAt(m, stand);
    const float yaw = m->transform().eulerAngles().y;
    // Physics steps go by; the body must neither drift nor fall off.
    Seconds(1);
    ExpectAt(m, stand);
    float turned = m->transform().eulerAngles().y - yaw;
    // Angles wrap at 360: a turn from 350 to 10 gives -340, and adding 360 makes it 20. A model
    // turning the other way, from 10 to 350, would come out as 340.
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, VehicleSelection::kTurnDegreesPerSecond, 1.0f);
  }
}

TEST_F(ShowroomSceneTest, AVehicleThatCannotBeReadIsNamedInTheLogAndTheOthersStillShow) {
  // Each spoil runs on a fresh copy. The broken file is overwritten with JSON that stops inside
  // the children array, so it opens but cannot be parsed.
  const struct {
    const char* what;
    void (*spoil)(const fs::path& file);
  } cases[] = {
      {"missing", [](const fs::path& f) { fs::remove(f); }},
      {"broken",
       [](const fs::path& f) { std::ofstream(f) << "{\"name\": \"Van1\", \"children\": ["; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one fixture, so the first one's error would otherwise be counted in the
    // second.
    log.Clear();
    const fs::path file = CopyContent() / "prefabs" / "van1.json";
    // The file has to be spoiled before Open(), which reads the vehicles while loading the scene.
    c.spoil(file);
    Open();
    const std::vector<std::string> errors = log.At(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("van1.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("showroom"), std::string::npos) << errors[0];
    // Its place is kept, so the last vehicle is still the fourth and priced as such.
    ASSERT_EQ(stage->transform().childCount(), 4);
    EXPECT_TRUE(Model(2)->GetComponentsInChildren<engine::MeshRenderer>(true).empty());
    EXPECT_EQ(Model(3)->name, "Van2");
    // The empty place is a stop like the others: the three moves go 0, 1, 2, 3.
    for (int i = 0; i < 3; ++i) {
      room->Forward();
      Seconds(VehicleSelection::kSlideSeconds + 0.1);
    }
    EXPECT_EQ(room->SelectedVehicle(), 3);
    EXPECT_TRUE(Model(3)->activeSelf());
    EXPECT_EQ(room->priceTxt->text(), "$" + std::to_string(VehicleSelection::PriceOf(3)));
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The purchase confirmation used to ask "Buy this vehicle?" without the price.
TEST_F(ShowroomSceneTest, ThePurchaseQuestionNamesThePriceOfTheVehicleOnTheStand) {
  Open();
  engine::Button* purchase =
      engine_->FindByPath("Canvas/PurchaseButton")->GetComponent<engine::Button>();
  engine::GameObject* panel = engine_->FindByPath("Canvas/PurchasePanel");
  ASSERT_TRUE(purchase && panel);
  // Ordered by the number of moves from the first vehicle, since the loop below only goes forward.
  for (auto [forwards, price] : {std::pair{1, GameConstants::BIKE2_PRICE},
                                 {2, GameConstants::VAN1_PRICE},
                                 {3, GameConstants::VAN2_PRICE}}) {
    SCOPED_TRACE(price);
    while (room->SelectedVehicle() < forwards) {
      room->Forward();
      Seconds(1);
    }
    // Pressing the scene's own button checks that it is wired to the room, which a direct call to
    // the room would not.
    ASSERT_TRUE(purchase->Press());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(room->purchaseDescriptionTxt->text(),
              "Buy this vehicle for $" + std::to_string(price) + "?");
    room->CancelDialog();
  }
}

}  // namespace
}  // namespace game
