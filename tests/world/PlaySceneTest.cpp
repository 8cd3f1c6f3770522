// The world's components in the built play scene, as the first level's load leaves them.

#include "game/scenes/GamePlayScene.h"
#include "game/services/TaskHandler.h"
#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

class PlaySceneTest : public WorldTest {
 protected:
  PlaySceneTest() { game::TaskHandler::tasks.clear(); }
  ~PlaySceneTest() override {
    engine_.reset();
    game::TaskHandler::tasks.clear();
  }
};

TEST_F(PlaySceneTest, TheFirstLoadParksTheChosenVehicleHidesTheOthersAndPaintsThemAll) {
  engine::Prefs::SetInt("food_selected_vehicle", 2);
  engine_->RegisterScene("GamePlay", 1, game::BuildGamePlayScene);
  ASSERT_TRUE(engine_->LoadScene("GamePlay"));
  Frames(5, 0.25);
  game::GameManager* gm = game::GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  game::VehicleController& v = *gm->vehicleController;
  game::GameModels& m = *gm->gameModels;
  ASSERT_EQ(v.currentVehicle.get(), m.vehicles[2].get());
  ASSERT_EQ(gm->levelManager->CurrentLevel(), 0);
  GameObject* dish = gm->levelManager->CurrentRecord()->probeItems[0].get();
  ASSERT_EQ(dish->tag, "Lasagna");
  for (size_t i = 0; i < 4; ++i) {
    GameObject* vehicle = m.vehicles[i].get();
    SCOPED_TRACE(vehicle->name);
    EXPECT_EQ(vehicle->activeSelf(), i == 2);
    EXPECT_EQ(vehicle->GetComponent<engine::Rigidbody>()->constraints(), 126);
    EXPECT_FALSE(vehicle->GetComponent<game::PointerFollow>()->enabled());
    // The dish picture shows on the bike's food box and on the van's sign.
    engine::Transform* painted =
        vehicle->transform().Find(i < 2 ? "Lean/Carrier/FoodBox/Box" : "SignLeft");
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(TextureOf(painted->gameObject().GetComponent<engine::MeshRenderer>()),
              m.lasagnaTexture->name);
  }
  EXPECT_TRUE(gm->settingManager->playerCamera->activeSelf());
  EXPECT_TRUE(gm->uiManager->playerControlPanel->activeSelf());
  EXPECT_FALSE(m.clock->activeSelf());
  EXPECT_EQ(m.player->transform().parent(), nullptr);
  // The walking camera sits behind the cook, so the dish the cook walks to is in view.
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const Vector3 cook = m.player->transform().position();
  EXPECT_GT(Vector3::Dot(camera->transform().forward(), m.player->transform().forward()), 0.5f);
  EXPECT_LT(Vector3::Dot(camera->transform().position() - cook, m.player->transform().forward()),
            0);
  const Vector3 seen = camera->WorldToScreenPoint(dish->transform().position());
  EXPECT_GT(seen.z, 0);
  EXPECT_GT(seen.x, 0);
  EXPECT_LT(seen.x, 1920);
  EXPECT_GT(seen.y, 0);
  EXPECT_LT(seen.y, 1080);
}

}  // namespace
}  // namespace world_test
