// The level's models: start positions, customers, the props in the cook's hands, the dish
// pictures and the kitchen machines.

#include "tests/world/WorldFixture.h"

namespace world_test {
namespace {

// Checks how the world's models are placed, painted and shown for a level. The tests build a scene
// from a list of LevelSpec entries, run one frame, then change some state and call into the models
// object, mostly InitializeModels, and read back positions, active flags and picture names. The
// current level chosen through the levels object decides which start spots, customers and dish
// apply, so a test that needs another level selects it before the call.
class ModelsTest : public WorldTest {
 protected:
  // The children of initialPositions are found by order alone: 0 cook, 1 dish, 2 the group of
  // vehicle places, 3 food box, 4 clock. Reordering them in a level breaks these lookups. Level
  // numbers count from zero.
  Transform* Spot(int level, int child) {
    return levels->levels[static_cast<size_t>(level)].initialPositions->transform().GetChild(child);
  }
};

TEST_F(ModelsTest, TheDishTagPaintsBothFoodBoxesAndAllFourVehiclesButNotSmoke) {
  struct Case {
    const char* tag;
    const char* picture;
  };
  // Seven tags have a picture of their own. Everything else falls back to Burger, and the
  // lowercase "pizza" row shows that the match is case-sensitive.
  const Case cases[] = {
      {"Pizza", "Pizza"},   {"King Deal", "King Deal"}, {"Lasagna", "Lasagna"}, {"Fish", "Fish"},
      {"Burger", "Burger"}, {"Steak", "Steak"},         {"Trifle", "Trifle"},   {"Soup", "Burger"},
      {"pizza", "Burger"},  {"Untagged", "Burger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Each row starts in a new engine, so signs painted for the row before cannot be mistaken for
    // this row's.
    engine_ = std::make_unique<engine::Engine>();
    Build({LevelSpec{1, c.tag}});
    std::vector<GameObject*> targets{models->foodBox.get(), models->playerFoodBox.get()};
    for (int i = 0; i < 4; ++i) targets.push_back(Vehicle(i));
    struct Painting {
      engine::MeshRenderer* renderer;
      std::string keeps;  // empty: takes the level's picture
    };
    std::vector<Painting> paintings;
    for (GameObject* t : targets) {
      Transform* at = &t->transform();
      paintings.push_back({Painted(t->name + "Sign", at, "Burger"), ""});
      // This sign hangs under the target's first child, so painting only the direct children would
      // miss it.
      paintings.push_back(
          {Painted(t->name + "Deep", &at->GetChild(0)->gameObject().transform(), "wood"), ""});
      // Neither object name contains "smoke"; the word is only in the picture. The two spellings
      // show that it counts anywhere in the name and in either case.
      paintings.push_back({Painted(t->name + "Exhaust", at, "exhaust_SMOKE"), "exhaust_SMOKE"});
      paintings.push_back({Painted(t->name + "Cloud", at, "DarkSmokeCloud"), "DarkSmokeCloud"});
      paintings.push_back({Painted(t->name + "Plain", at, ""), ""});
      // Hidden parts too: a bike's carried food appears only once the cook gets on.
      engine::MeshRenderer* hidden = Painted(t->name + "Hidden", at, "Burger");
      // Switched off before the models are initialised, so a search limited to active objects
      // would leave it unpainted.
      hidden->gameObject().SetActive(false);
      paintings.push_back({hidden, ""});
    }
    // A renderer outside the targets shares a material with a painted one.
    engine::MeshRenderer* elsewhere = Painted("Elsewhere", nullptr, "Burger");
    // The first food box's sign now shares its material with Elsewhere. Painting has to give the
    // sign its own material or override; writing to the shared one would repaint Elsewhere too.
    // The six rows whose picture is not Burger can show the difference.
    paintings.front().renderer->SetSharedMaterial(elsewhere->sharedMaterial());
    Frames(1);
    models->InitializeModels();
    for (const Painting& p : paintings) {
      const std::string name = p.renderer->gameObject().name;
      // An empty keeps value normally means the level's picture, so the unpictured renderers are
      // told apart by their name ending.
      if (name.ends_with("Plain"))
        EXPECT_EQ(TextureOf(p.renderer), "") << name << " had no picture and gets none";
      else
        EXPECT_EQ(TextureOf(p.renderer), p.keeps.empty() ? c.picture : p.keeps) << name;
    }
    EXPECT_EQ(TextureOf(elsewhere), "Burger") << "the shared material is not changed";
  }
}

TEST_F(ModelsTest, TheLevelLoadPutsTheModelsAtTheLevelsStartPositions) {
  Build({LevelSpec{}, LevelSpec{}});
  Frames(1);
  // The second level is chosen so that the expected places come from Spot(1, ...) and not from the
  // level the scene starts with.
  levels->CurrentLevel(1);
  // After a ride: the cook sits on a vehicle, the carried box and the clock are out.
  cook->transform().SetParent(&Vehicle(2)->transform(), true);
  cook->SetActive(false);
  models->playerFoodBox->SetActive(true);
  models->clock->SetActive(true);
  models->InitializeModels();

  EXPECT_EQ(cook->transform().parent(), nullptr);
  EXPECT_TRUE(cook->activeSelf());
  EXPECT_TRUE(Near(cook->transform().position(), Spot(1, 0)->position(), 1e-4f));
  // Rotations are compared by the angle between them, in degrees, because a quaternion and its
  // negative describe the same turn.
  EXPECT_LT(engine::Quaternion::Angle(cook->transform().rotation(), Spot(1, 0)->rotation()), 0.1f);
  GameObject* dish = levels->levels[1].probeItems[0].get();
  EXPECT_TRUE(Near(dish->transform().position(), Spot(1, 1)->position(), 1e-4f));
  // Vehicle i goes to child i of the level's vehicle group, so the two orders must stay matched.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(
        Near(Vehicle(i)->transform().position(), Spot(1, 2)->GetChild(i)->position(), 1e-4f))
        << Vehicle(i)->name;
  EXPECT_TRUE(Near(models->foodBox->transform().position(), Spot(1, 3)->position(), 1e-4f));
  EXPECT_TRUE(Near(models->clock->transform().position(), Spot(1, 4)->position(), 1e-4f));
  // The clock is moved to its spot and also switched off, so it is already in place when something
  // shows it later.
  EXPECT_FALSE(models->clock->activeSelf());
  EXPECT_FALSE(models->playerFoodBox->activeSelf());
}

TEST_F(ModelsTest, AShortVehicleGroupMovesOnlyTheVehiclesItHasPlacesFor) {
  // The third value gives the level two vehicle places for four vehicles. Placement has to stop at
  // the group's child count.
  Build({LevelSpec{1, "Burger", 2}});
  Frames(1);
  // The last two vehicles have no place, so their positions before the call are what they must
  // still have after it.
  const Vector3 van1 = Vehicle(2)->transform().position();
  const Vector3 van2 = Vehicle(3)->transform().position();
  models->InitializeModels();
  EXPECT_TRUE(Near(Vehicle(0)->transform().position(), Spot(0, 2)->GetChild(0)->position(), 1e-4f));
  EXPECT_TRUE(Near(Vehicle(1)->transform().position(), Spot(0, 2)->GetChild(1)->position(), 1e-4f));
  EXPECT_TRUE(Near(Vehicle(2)->transform().position(), van1, 1e-4f));
  EXPECT_TRUE(Near(Vehicle(3)->transform().position(), van2, 1e-4f));
}

TEST_F(ModelsTest, OnlyTheLevelsCustomersShowAndTheServedOneIsPicked) {
  Build({LevelSpec{1}, LevelSpec{2}, LevelSpec{3}});
  Frames(1);
  struct Case {
    int level, served;
    bool one;
  };
  // The levels run 0, 1, 2, 1. Stepping back to 1 shows that a later level's group is hidden
  // again, and level 1 is tried with both of its customers.
  for (Case c : {Case{0, 0, true}, Case{1, 1, false}, Case{2, 2, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", customer " << c.served);
    levels->CurrentLevel(c.level);
    // The record belongs to the current level, so the level has to be selected first. The served
    // customer counts from zero within its group.
    levels->CurrentRecord()->customerToDeliver = c.served;
    models->InitializeModels();
    Transform& groups = models->customers->transform();
    for (int i = 0; i < groups.childCount(); ++i)
      EXPECT_EQ(groups.GetChild(i)->gameObject().activeSelf(), i == c.level) << "group " << i;
    EXPECT_EQ(models->Customer(), &groups.GetChild(c.level)->GetChild(c.served)->gameObject());
    EXPECT_EQ(models->IsOneCustomer(), c.one);
    // The driver's call reaches the same answers.
    engine::Value served, count;
    // Invoke returns an error text, empty on success, and puts the result in the last argument.
    ASSERT_EQ(engine::Registry::Invoke(*models, "Customer", {}, &served), "");
    ASSERT_EQ(engine::Registry::Invoke(*models, "CustomerCount", {}, &count), "");
    EXPECT_EQ(std::get<engine::Object*>(served), models->Customer());
    // Level index 2 was built with three customers, hence the plus one.
    EXPECT_EQ(Number(count), c.level + 1);
  }
}

TEST_F(ModelsTest, ThePropInTheHandsIsTheOneNamedLikeTheDish) {
  Build();
  Frames(1);
  Transform& props = models->playerProbes->transform();
  // Joins the names of the active props, so one comparison shows both which prop is out and that
  // no second one is.
  auto shown = [&] {
    std::string names;
    for (int i = 0; i < props.childCount(); ++i)
      if (props.GetChild(i)->gameObject().activeSelf())
        names += props.GetChild(i)->gameObject().name;
    return names;
  };
  props.GetChild(2)->gameObject().SetActive(true);  // something left from before
  models->ActivePlayerProbe(true);
  EXPECT_EQ(shown(), "Burger");
  models->ActivePlayerProbe(false);
  EXPECT_EQ(shown(), "");
  // A dish with no prop of its name in the hands shows none.
  levels->CurrentRecord()->probeItems[0]->name = "Trifle";
  // A prop is switched on first, so the empty result proves the call hides leftovers even when it
  // finds no match.
  props.GetChild(1)->gameObject().SetActive(true);
  models->ActivePlayerProbe(true);
  EXPECT_EQ(shown(), "");
}

TEST_F(ModelsTest, TheKitchenMachinesComeInCatalogueOrderAndStayTheSameList) {
  Build();
  Frames(1);
  const auto& first = models->GetKitchenModels();
  // An assertion, because the lines below index up to 3.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0].get(), models->cheeseMachine.get());
  EXPECT_EQ(first[1].get(), models->smallOven.get());
  EXPECT_EQ(first[2].get(), models->bigOven.get());
  EXPECT_EQ(first[3].get(), models->fridge.get());
  // Compares addresses, not contents: a second call returns the same container, so a caller's
  // reference still refers to the current list.
  EXPECT_EQ(&models->GetKitchenModels(), &first);
}

}  // namespace
}  // namespace world_test
