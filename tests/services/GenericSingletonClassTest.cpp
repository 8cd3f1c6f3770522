/*
 * Checks that a behaviour meant to exist once is found, made when absent, kept across scene loads,
 * and that a later copy gives way to it. Each test builds objects in the engine of the
 * ServicesTest fixture, asks Instance() for the service, and compares the pointer with the one it
 * expects. Tests that change scenes register a builder for each scene first, then load it and step
 * frames before looking at what is left.
 */
#include <gtest/gtest.h>

#include "game/services/GenericSingletonClass.h"
#include "platform/engine/core/Ref.h"
#include "tests/services/ServicesTestSupport.h"

namespace game {
namespace {

class LoneService : public GenericSingletonClass<LoneService> {
  KC_TYPE(LoneService)
};

// Shares the copy's object, so a removal that spares other components would show.
class Sidekick : public engine::Behaviour {
  KC_TYPE(Sidekick)
};

using SingletonTest = testing::ServicesTest;

TEST_F(SingletonTest, LookupWithNoObjectCreatesOneNamedAfterTheTypeAndKeepsIt) {
  LoneService* s = GenericSingletonClass<LoneService>::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().name, "LoneService");
  EXPECT_EQ(s->gameObject().components().size(), 2u);  // its Transform and the service
  EXPECT_EQ(s->gameObject().scene(), &engine().keptScene());
  EXPECT_EQ(GenericSingletonClass<LoneService>::Instance(), s);
  EXPECT_EQ(engine().keptScene().rootObjects().size(), 1u);
}

TEST_F(SingletonTest, LookupFindsTheOneInTheSceneInsteadOfCreating) {
  auto* placed = engine().CreateGameObject("Services")->AddComponent<LoneService>();
  EXPECT_EQ(GenericSingletonClass<LoneService>::Instance(), placed);
  // A created instance would sit on an object of this name, so its absence shows that the lookup
  // made nothing.
  EXPECT_EQ(engine().FindByPath("LoneService"), nullptr);
}

TEST_F(SingletonTest, CopyInALaterSceneRemovesItsWholeObjectAndTheFirstStays) {
  auto* first = engine().CreateGameObject("Services")->AddComponent<LoneService>();
  engine().RegisterScene("Later", 1, [](engine::Scene&) {
    auto* copy = engine::Engine::Current().CreateGameObject("Services copy");
    copy->AddComponent<Sidekick>();
    copy->AddComponent<LoneService>();
  });
  auto load = engine().LoadSceneAsync("Later");
  ASSERT_NE(load, nullptr);
  // The cap makes a load that never completes fail at the assertion below instead of hanging.
  for (int i = 0; i < 20 && !load->isDone; ++i) Frames(1);
  ASSERT_TRUE(load->isDone);
  Frames(1);

  EXPECT_EQ(engine().FindByPath("Services copy"), nullptr);
  EXPECT_EQ(engine().FindObjectOfType<Sidekick>(), nullptr);
  EXPECT_EQ(GenericSingletonClass<LoneService>::Instance(), first);
  EXPECT_EQ(first->gameObject().scene(), &engine().keptScene());
  EXPECT_EQ(engine().activeScene()->name(), "Later");
}

TEST_F(SingletonTest, LookupWhileItsSceneIsBeingBuiltDoesNotMakeItRemoveItself) {
  // A Ref, unlike a raw pointer, can be tested after its target is destroyed, which the checks
  // below rely on.
  engine::Ref<LoneService> seen;
  engine().RegisterScene("Boot", 0, [&](engine::Scene&) {
    engine::Engine::Current().CreateGameObject("Services")->AddComponent<LoneService>();
    seen = GenericSingletonClass<LoneService>::Instance();  // before its Awake has run
  });
  engine().RegisterScene("Menu", 1, [](engine::Scene&) {});
  engine().LoadScene("Boot");
  ASSERT_TRUE(seen);
  engine().LoadScene("Menu");
  Frames(1);
  ASSERT_TRUE(seen) << "the service destroyed itself";
  EXPECT_EQ(GenericSingletonClass<LoneService>::Instance(), seen.get());
  EXPECT_EQ(seen->gameObject().scene(), &engine().keptScene());
}

}  // namespace
}  // namespace game
