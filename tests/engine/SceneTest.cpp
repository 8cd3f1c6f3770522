/*
 * Drives a real engine frame by frame to check scene loads, kept objects, teardown order and
 * object lookup. Small behaviours either write their hook names to a shared trace or start a load,
 * a lookup or a new object from inside a hook, and each test compares the outcome with the
 * expected order. Scenes are builders registered under a name and a build index, so a test must
 * register one before it loads it. The trace also gathers hooks fired during setup and engine
 * restarts, so a test that needs it exact clears it first or starts from an empty one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Event.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Registry.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Trace = std::vector<std::string>;

class Tracer : public Behaviour {
  KC_TYPE(Tracer)
  explicit Tracer(Trace* trace) : trace_(trace) {}
  void Awake() override { trace_->push_back(gameObject().name + " Awake"); }
  void OnDisable() override { trace_->push_back(gameObject().name + " OnDisable"); }
  void OnDestroy() override { trace_->push_back(gameObject().name + " OnDestroy"); }

 private:
  // Borrowed, not owned. The hooks write here during teardown too, so the vector must outlive the
  // object that carries this component.
  Trace* trace_;
};

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    // The builder captures the fixture and runs only when a load is carried out, so registering a
    // scene creates no objects yet.
    engine().RegisterScene("Kitchen", 1, [this](Scene&) {
      GameObject* counter = Make("Counter");
      counter->AddComponent<Tracer>(&trace);
      Make("Shelf", &counter->transform())->AddComponent<Tracer>(&trace);
      GameObject* music = Make("Music");
      music->AddComponent<Tracer>(&trace);
      // Music leaves the scene while the scene is still being built, so a later load destroys
      // Counter and Shelf but not Music.
      DontDestroyOnLoad(music);
    });
    engine().RegisterScene("Town", 2,
                           [this](Scene&) { Make("Street")->AddComponent<Tracer>(&trace); });
  }
};

// Follows one asynchronous load from request to swap: the old scene stays usable while progress
// climbs, then goes in one piece, and the objects kept by the builder or at run time remain.
TEST_F(SceneTest, LoadSceneAsyncReplacesTheSceneButKeepsDontDestroyOnLoadObjects) {
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  GameObject* services = Make("Services");  // made at run time, kept too
  services->AddComponent<Tracer>(&trace);
  DontDestroyOnLoad(services);
  // Held through Ref because the checks after the load ask whether the object still exists, which
  // a raw pointer could not answer once it is destroyed.
  Ref<GameObject> counter = engine().FindByPath("Counter");
  Ref<GameObject> music = engine().FindByPath("Music");
  ASSERT_TRUE(counter);
  ASSERT_TRUE(music);
  Frames(1);
  // Drops the Awake lines of the setup, so that the trace compared at the end holds just the hooks
  // of the swap.
  trace.clear();

  std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Town");
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(op->progress, 0.0f);
  std::vector<float> progress;
  // The limit of 100 frames turns a load that never completes into a failed assertion below
  // instead of a hang.
  for (int i = 0; i < 100 && !op->isDone; ++i) {
    Frames(1);
    // Samples are taken only while the load is pending, so the final 1.0 never enters the list and
    // the 0.9 ceiling can be checked for every sample.
    if (!op->isDone) {
      progress.push_back(op->progress);
      EXPECT_TRUE(counter) << "the old scene stays until the load completes";
    }
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  // With fewer than two samples the check for rising progress would compare nothing but the first
  // value with zero.
  ASSERT_GE(progress.size(), 2u);
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_GT(progress[i], i == 0 ? 0.0f : progress[i - 1]) << "progress must rise";
    EXPECT_LE(progress[i], 0.9f);
  }
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);

  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Town");
  EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
  ASSERT_EQ(engine().loadedScenes().size(), 1u);
  EXPECT_FALSE(counter);
  EXPECT_TRUE(music);
  EXPECT_EQ(engine().FindByPath("Counter"), nullptr);
  EXPECT_NE(engine().FindByPath("Services"), nullptr);
  EXPECT_NE(engine().FindByPath("Street"), nullptr);
  // Each object is disabled and then destroyed before its child gets the same, and the whole old
  // scene is gone before Street wakes. Music and Services carry a Tracer too, so their absence
  // here shows that the kept objects saw no hook at all.
  EXPECT_THAT(trace, ElementsAre("Counter OnDisable", "Counter OnDestroy", "Shelf OnDisable",
                                 "Shelf OnDestroy", "Street Awake"));
}

// The asynchronous and the immediate load refuse an unregistered name in their own way, null and
// false, and each logs one error, hence two entries.
TEST_F(SceneTest, UnknownSceneGivesNullAndAnErrorNamingIt) {
  LogCapture log;
  EXPECT_EQ(engine().LoadSceneAsync("Moon Base"), nullptr);
  EXPECT_FALSE(engine().LoadScene("Moon Base"));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("\"Moon Base\""), HasSubstr("\"Moon Base\"")));
  EXPECT_FALSE(engine().HasScene("Moon Base"));
  EXPECT_TRUE(engine().HasScene("Town"));
}

TEST_F(SceneTest, SceneWhoseBuilderThrowsIsReportedAndTheGameGoesOn) {
  LogCapture log;
  // Half is made before the throw, leaving a partly built scene. The load still counts as done and
  // returns true, the exception ends up as one logged error, and Half still gets its Awake.
  engine().RegisterScene("Broken", 3, [this](Scene&) {
    Make("Half")->AddComponent<Tracer>(&trace);
    throw std::runtime_error("missing prefab");
  });
  EXPECT_TRUE(engine().LoadScene("Broken"));
  EXPECT_THAT(log.Errors(), ElementsAre(AllOf(HasSubstr("Broken"), HasSubstr("missing prefab"))));
  EXPECT_THAT(trace, ElementsAre("Half Awake")) << "what was built is still brought to life";
  EXPECT_NO_THROW(Frames(1));
}

// Loads another scene from inside Update, so that the behaviours being walked are destroyed
// under the walk.
class Restarter : public Behaviour {
  KC_TYPE(Restarter)
  bool armed = false;
  void Update() override {
    if (!armed) return;
    // Cleared before the load because the object carrying this component is kept: still armed, it
    // would load Town again on every later frame.
    armed = false;
    Engine::Current().LoadScene("Town");
  }
};

class Tally : public Behaviour {
  KC_TYPE(Tally)
  int updates = 0;
  void Update() override { ++updates; }
};

// The walk over the behaviours starts at the kept Restarter, meets fifty that its load has just
// destroyed, and must still reach the kept Tally behind them.
TEST_F(SceneTest, LoadSceneFromInsideUpdateLeavesTheRestOfTheWalkSound) {
  GameObject* keeper = Make("Keeper");
  auto* restarter = keeper->AddComponent<Restarter>();
  DontDestroyOnLoad(keeper);
  std::vector<Tally*> doomed;
  // Made between the two kept objects, so that the destroyed behaviours lie in the middle of the
  // walk and not at its end.
  for (int i = 0; i < 50; ++i) doomed.push_back(Make("Doomed")->AddComponent<Tally>());
  GameObject* late = Make("Late");
  auto* tally = late->AddComponent<Tally>();
  DontDestroyOnLoad(late);
  Frames(1);

  restarter->armed = true;
  Frames(1);
  // One update from the first frame and one from the frame of the load make 2. A walk cut short
  // would leave 1, and a walk begun again would give 3.
  EXPECT_EQ(tally->updates, 2) << "a kept behaviour after the destroyed ones still updates once";
  EXPECT_EQ(engine().FindByPath("Doomed"), nullptr);
  Frames(1);
  EXPECT_EQ(tally->updates, 3);
}

// Loads another scene at once from one of its hooks.
class Jumper : public Behaviour {
  KC_TYPE(Jumper)
  explicit Jumper(std::string hook) : hook_(std::move(hook)) {}
  void Awake() override { JumpIf("Awake"); }
  void OnEnable() override { JumpIf("OnEnable"); }
  void Start() override { JumpIf("Start"); }

 private:
  void JumpIf(const char* hook) {
    // Comparing with a std::string compares the text, not the pointers. The load may destroy this
    // very behaviour before it returns, so nothing that touches a member may follow the call.
    if (hook_ == hook) Engine::Current().LoadScene("Town");
  }
  std::string hook_;
};

TEST_F(SceneTest, LoadSceneFromAnActivationHookTakesTheCallerWithItSafely) {
  for (const char* hook : {"Awake", "OnEnable", "Start"}) {
    SCOPED_TRACE(hook);
    // Every pass gets a fresh engine, which is why Town is registered again below. The trace is
    // cleared after the restart, not before, since tearing down the old engine adds lines of its
    // own.
    RestartEngine();
    trace.clear();
    engine().RegisterScene("Town", 2,
                           [this](Scene&) { Make("Street")->AddComponent<Tracer>(&trace); });
    // A boot scene whose first object moves on: its other components and children are
    // still waiting for their Awake when the scene goes.
    engine().RegisterScene("Boot", 0, [this, hook](Scene&) {
      GameObject* boot = Make("Boot");
      // Added ahead of the Tracer, so its Awake can start the load while the component after it
      // has not been woken.
      boot->AddComponent<Jumper>(hook);
      boot->AddComponent<Tracer>(&trace);
      Make("Logo", &boot->transform())->AddComponent<Tracer>(&trace);
    });
    ASSERT_TRUE(engine().LoadScene("Boot"));
    Frames(2);
    EXPECT_EQ(engine().activeScene()->name(), "Town");
    EXPECT_EQ(engine().FindByPath("Boot"), nullptr);
    EXPECT_NE(engine().FindByPath("Street"), nullptr);
    // Only Street is counted, because the lines left by Boot and Logo depend on which hook made
    // the jump. Exactly one Awake means Town was built once, however early the load was asked for.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Street Awake"), 1);
  }
}

// Moves on to another scene when it goes.
class Quitter : public Behaviour {
  KC_TYPE(Quitter)
  void OnDestroy() override { Engine::Current().LoadScene("Town"); }
};

TEST_F(SceneTest, LoadSceneFromATeardownIsDoneAtTheStartOfTheNextFrame) {
  LogCapture log;
  int townsBuilt = 0;
  // Takes the place of the Town registered by the fixture, so that the runs of the builder can be
  // counted.
  engine().RegisterScene("Town", 2, [&](Scene&) {
    ++townsBuilt;
    Make("Street")->AddComponent<Tracer>(&trace);
  });
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  GameObject* van = Make("Van");
  van->AddComponent<Quitter>();
  Make("Driver", &van->transform())->AddComponent<Tracer>(&trace);
  // Van goes during the next frame, and its OnDestroy then asks for Town in the middle of a
  // teardown.
  engine().Destroy(van);
  Frames(1);
  // The request made during teardown is put off, not lost: this frame builds nothing and logs one
  // warning naming the scene, and the next frame builds Town once.
  EXPECT_EQ(townsBuilt, 0);
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("\"Town\"")));
  Frames(1);
  EXPECT_EQ(townsBuilt, 1);
  EXPECT_EQ(engine().activeScene()->name(), "Town");
  EXPECT_EQ(engine().FindByPath("Counter"), nullptr);

  // At engine teardown there is no next frame: nothing is built while the engine goes.
  Make("Van")->AddComponent<Quitter>();
  RestartEngine();
  EXPECT_EQ(townsBuilt, 1);
}

// A manager with an event, and listeners that find it to subscribe and, in OnDestroy, to
// unsubscribe: the lookup during teardown must still find a live manager.
class Manager : public Behaviour {
  KC_TYPE(Manager)
  Event<> changed;
};

class Listener : public Behaviour {
  KC_TYPE(Listener)
  static inline int foundInTeardown = 0;
  // Subscribing waits for Start, so a test must run a frame after making listeners before it can
  // count them on the manager.
  void Start() override {
    if (auto* m = Engine::Current().FindObjectOfType<Manager>())
      m->changed.Add(this, &Listener::OnChanged);
  }
  void OnDestroy() override {
    // The counter rises only when the lookup succeeds, so it measures how many listeners found a
    // manager while they were being torn down.
    if (auto* m = Engine::Current().FindObjectOfType<Manager>()) {
      ++foundInTeardown;
      m->changed.Remove(this, &Listener::OnChanged);
    }
  }
  void OnChanged() {}
};

TEST_F(SceneTest, TeardownLookupToRemoveAListenerFindsALiveManager) {
  // The count is static and outlives both the engine and the test, so it has to start from zero
  // here.
  Listener::foundInTeardown = 0;
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  GameObject* services = Make("Services");
  Manager* manager = services->AddComponent<Manager>();
  DontDestroyOnLoad(services);
  for (int i = 0; i < 3; ++i) Make("Listener")->AddComponent<Listener>();
  Frames(1);
  ASSERT_EQ(manager->changed.size(), 3u);

  ASSERT_TRUE(engine().LoadScene("Town"));
  // The three listeners go with Kitchen while the kept manager stays, so each lookup succeeds and
  // each removal empties one slot, from 3 down to 0.
  EXPECT_EQ(Listener::foundInTeardown, 3);
  EXPECT_EQ(manager->changed.size(), 0u);

  // At engine teardown every object goes in one pass; the lookups still find the manager.
  for (int i = 0; i < 2; ++i) Make("Listener")->AddComponent<Listener>();
  Frames(1);
  ASSERT_EQ(manager->changed.size(), 2u);
  RestartEngine();
  // Three from the scene load plus two from the engine teardown. The manager pointer is no longer
  // valid after the restart, so only the static count is read.
  EXPECT_EQ(Listener::foundInTeardown, 5);
}

// Leaves debris behind when it goes, as effects and popups do.
class Crate : public Behaviour {
  KC_TYPE(Crate)
  static inline Ref<GameObject> debris;
  // Creating an object inside OnDestroy is the point of this class. The Tally gives the debris an
  // Update, and the static Ref lets a test ask whether it is still alive after the crate is gone.
  void OnDestroy() override {
    GameObject* d = Engine::Current().CreateGameObject("Debris");
    d->AddComponent<Tally>();
    debris = d;
  }
};

// The same OnDestroy runs twice with different outcomes: during a scene load its debris must go
// with the old scene, but in ordinary play it must stay in the active one.
TEST_F(SceneTest, ObjectMadeWhileASceneIsTornDownGoesWithThatScene) {
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  Make("Crate")->AddComponent<Crate>();
  Frames(1);
  ASSERT_TRUE(engine().LoadScene("Town"));
  // Left alive it would belong to no loaded scene: unreachable by finders and by the next
  // load, still updating every frame.
  EXPECT_FALSE(Crate::debris);
  EXPECT_EQ(engine().FindByPath("Debris"), nullptr);
  Frames(1);

  // A crate destroyed in play leaves its debris in the scene, like any new object.
  Make("Crate")->AddComponent<Crate>();
  Destroy(engine().FindByPath("Crate"));
  Frames(1);
  ASSERT_TRUE(Crate::debris);
  EXPECT_EQ(Crate::debris->scene(), engine().activeScene());
  // The handle is static, so it is dropped here and does not carry over into another test.
  Crate::debris.reset();
}

// Gathers the cases in which an object could be left behind: a kept root with a child, a component
// destroyed by itself, debris made during a scene load, and debris made during the engine teardown
// itself.
TEST_F(SceneTest, NothingOutlivesTheEngine) {
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  GameObject* kept = Make("Kept");
  Make("Child", &kept->transform())->AddComponent<Tracer>(&trace);
  DontDestroyOnLoad(kept);
  GameObject* loose = Make("Loose");
  // Destroys just the component, so Loose itself is still there when the scene is replaced.
  engine().Destroy(loose->AddComponent<Tracer>(&trace));
  Make("Crate")->AddComponent<Crate>();
  Frames(1);
  ASSERT_TRUE(engine().LoadScene("Town"));
  Make("Crate")->AddComponent<Crate>();
  Frames(1);
  // Without live objects before the restart, the zero expected after it would prove nothing.
  ASSERT_GT(ObjectTable::LiveCount(), 0u);
  RestartEngine();
  EXPECT_EQ(ObjectTable::LiveCount(), 0u);
  Crate::debris.reset();
}

TEST_F(SceneTest, DontDestroyOnLoadOfAChildKeepsItsRootWithAWarning) {
  LogCapture log;
  ASSERT_TRUE(engine().LoadScene("Kitchen"));
  GameObject* rig = Make("Rig");
  GameObject* camera = Make("Camera", &rig->transform());
  DontDestroyOnLoad(camera);
  EXPECT_THAT(log.Warnings(), ElementsAre(AllOf(HasSubstr("\"Camera\""), HasSubstr("\"Rig\""))));
  ASSERT_TRUE(engine().LoadScene("Town"));
  // Keeping the child keeps the whole tree: Camera is still under Rig, and it is the root that has
  // moved to the kept scene.
  EXPECT_EQ(engine().FindByPath("Rig/Camera"), camera);
  EXPECT_EQ(rig->scene(), &engine().keptScene());
}

class Stove : public Behaviour {
  KC_TYPE(Stove)
  static void Describe(TypeBuilder<Stove>&) {}
};

TEST_F(EngineTest, FindersSkipInactiveObjectsAndDisabledBehavioursAndSearchTheKeptScene) {
  GameObject* hidden = Make("Hidden");
  hidden->AddComponent<Stove>();
  hidden->SetActive(false);
  GameObject* kitchen = Make("Kitchen");
  Stove* off = Make("Off", &kitchen->transform())->AddComponent<Stove>();
  off->SetEnabled(false);
  GameObject* onObj = Make("On", &kitchen->transform());
  // Every search below runs twice, by template argument and by a TypeInfo looked up by name, so
  // that both ways in must apply the same filters.
  const TypeInfo* stoveType = Registry::Find("Stove");
  ASSERT_NE(stoveType, nullptr);

  // Two stoves exist by now, but one sits on an inactive object and the other is disabled, so
  // neither may be returned.
  EXPECT_EQ(engine().FindObjectOfType<Stove>(), nullptr);
  EXPECT_EQ(engine().FindComponentOfType(*stoveType), nullptr);

  Stove* on = onObj->AddComponent<Stove>();
  EXPECT_EQ(engine().FindObjectOfType<Stove>(), on);
  EXPECT_EQ(engine().FindComponentOfType(*stoveType), on);

  GameObject* kept = Make("Kept");
  Stove* keptStove = kept->AddComponent<Stove>();
  DontDestroyOnLoad(kept);
  // Disabling the last eligible stove in the scene leaves the kept one as the only possible
  // answer.
  on->SetEnabled(false);
  EXPECT_EQ(engine().FindObjectOfType<Stove>(), keptStove);
  EXPECT_EQ(engine().FindComponentOfType(*stoveType), keptStove);
  EXPECT_NE(engine().FindObjectOfType<Transform>(), nullptr);
}

TEST_F(EngineTest, FindByPathWalksNamesFromARootAndFindsInactiveObjects) {
  GameObject* canvas = Make("Canvas");
  GameObject* panel = Make("Panel", &canvas->transform());
  GameObject* button = Make("Play Button", &panel->transform());
  // This makes the button below it inactive in the hierarchy as well, and both must still be found
  // by path.
  panel->SetActive(false);
  // A second root of the same name holds the path the first one lacks.
  GameObject* other = Make("Canvas");
  GameObject* dialog = Make("Dialog", &other->transform());

  EXPECT_EQ(engine().FindByPath("Canvas"), canvas);
  EXPECT_EQ(engine().FindByPath("Canvas/Panel"), panel);
  EXPECT_EQ(engine().FindByPath("Canvas/Panel/Play Button"), button);
  // The first Canvas has no Dialog, so the search must go on to the second root instead of giving
  // up at the first matching name.
  EXPECT_EQ(engine().FindByPath("Canvas/Dialog"), dialog);
  // These paths fail at different points: at the root, at a child, beyond a leaf and at a doubled
  // slash. Panel does exist, but not as a root, and a path has to start from one.
  for (const char* missing : {"", "Nowhere", "Canvas/Nowhere", "Canvas/Panel/Play Button/Deeper",
                              "Canvas//Panel", "Panel"})
    EXPECT_EQ(engine().FindByPath(missing), nullptr) << '"' << missing << '"';
}

}  // namespace
}  // namespace engine::testing
