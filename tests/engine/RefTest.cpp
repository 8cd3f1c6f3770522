#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

class Box : public Behaviour {
  KC_TYPE(Box)
};

// Holds Refs across frames and checks them from inside a frame, where game code reads them.
class Watcher : public Behaviour {
  KC_TYPE(Watcher)
  Ref<GameObject> object;
  Ref<Box> box;
  std::vector<bool> objectSeen, boxSeen;
  void Update() override {
    objectSeen.push_back(static_cast<bool>(object));
    boxSeen.push_back(static_cast<bool>(box));
  }
};

TEST_F(EngineTest, RefReadsNullFromTheEndOfTheFrameInWhichItsTargetWasDestroyed) {
  struct Case {
    const char* what;
    bool destroyObject;  // otherwise only the component
  };
  for (Case c : {Case{"object", true}, Case{"component", false}}) {
    SCOPED_TRACE(c.what);
    GameObject* crate = Make("Crate");
    Box* box = crate->AddComponent<Box>();
    auto* watcher = Make("Watcher")->AddComponent<Watcher>();
    watcher->object = crate;
    watcher->box = box;
    Frames(1);

    // Destroyed from inside a frame: still there for the rest of that frame.
    bool destroyed = false;
    int handler = engine().AddPhaseHandler(Phase::EndOfFrame, [&, c] {
      if (destroyed) return;
      destroyed = true;
      if (c.destroyObject)
        engine().Destroy(crate);
      else
        engine().Destroy(box);
      EXPECT_TRUE(watcher->box) << "still valid in the frame Destroy was called";
      EXPECT_TRUE(watcher->object);
    });
    Frames(2);
    engine().RemovePhaseHandler(handler);
    EXPECT_FALSE(watcher->box);
    EXPECT_EQ(watcher->box, nullptr);
    EXPECT_EQ(watcher->box.get(), nullptr);
    EXPECT_EQ(static_cast<bool>(watcher->object), !c.destroyObject);
    // Frame 1 saw both; frame 2 ran Update before the destruction; frame 3 sees it gone.
    EXPECT_EQ(watcher->boxSeen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(watcher->objectSeen, (std::vector<bool>{true, true, !c.destroyObject}));

    if (watcher->object) engine().Destroy(crate);
    engine().Destroy(&watcher->gameObject());
    Frames(1);
  }
}

TEST_F(EngineTest, RefToADestroyedObjectNeverSeesWhatReusesItsSlot) {
  GameObject* first = Make("First");
  Ref<GameObject> old = first;
  Ref<Object> oldAsObject = old;
  const ObjectHandle oldHandle = old.handle();
  engine().Destroy(first);
  Frames(1);

  // Slots freed last are handed out first; make enough objects to be sure one reuses it.
  std::vector<GameObject*> made;
  bool reused = false;
  for (int i = 0; i < 64 && !reused; ++i) {
    made.push_back(Make("Next"));
    reused = made.back()->handle().index == oldHandle.index;
  }
  ASSERT_TRUE(reused) << "the test needs a reused slot";
  EXPECT_NE(made.back()->handle(), oldHandle);
  EXPECT_FALSE(old);
  EXPECT_FALSE(oldAsObject);
  EXPECT_EQ(ObjectTable::Resolve(oldHandle), nullptr);
  EXPECT_EQ(Ref<GameObject>(made.back()).get(), made.back());
}

// Takes its partner with it, as a van takes its driver.
class Partnered : public Behaviour {
  KC_TYPE(Partnered)
  GameObject* partner = nullptr;
  void OnDestroy() override { Destroy(partner); }
};

TEST_F(EngineTest, ObjectsDestroyedFromOnDestroyGoInTheSameFrame) {
  GameObject* van = Make("Van");
  GameObject* driver = Make("Driver");
  GameObject* parcel = Make("Parcel");
  van->AddComponent<Partnered>()->partner = driver;
  driver->AddComponent<Partnered>()->partner = parcel;
  Ref<GameObject> d = driver, p = parcel;
  engine().Destroy(van);
  Frames(1);
  EXPECT_FALSE(d);
  EXPECT_FALSE(p);
}

TEST_F(EngineTest, InstanceIdsAreNeverReused) {
  GameObject* a = Make("A");
  const uint64_t id = a->instanceId();
  engine().Destroy(a);
  Frames(1);
  EXPECT_NE(Make("B")->instanceId(), id);
}

TEST_F(EngineTest, DestroyingATransformDestroysItsObject) {
  GameObject* a = Make("A");
  Ref<GameObject> ref = a;
  engine().Destroy(&a->transform());
  EXPECT_TRUE(a->isDestroyPending());
  Frames(1);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine::testing
