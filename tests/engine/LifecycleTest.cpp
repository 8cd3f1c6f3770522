/*
 * Pins down when the engine calls the hooks of a Behaviour and in what order the parts of a frame
 * run. A table of scripted cases drives one behaviour through activation, enabling and destruction
 * and compares the full trace. Separate tests then cover construction scopes, behaviours and
 * handlers added during a walk, hooks that throw, and the order inside one frame. Most of them
 * write into the fixture's trace, which outlives the engine and so can still take marks from hooks
 * run at teardown.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MainThreadDispatcher.h"
#include "tests/engine/EngineTestSupport.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using Trace = std::vector<std::string>;

// Writes a mark for every hook it gets, so a missing, extra or misplaced call changes the trace.
// The prefix tells several recorders apart when they share one trace.
class Recorder : public Behaviour {
  KC_TYPE(Recorder)
  explicit Recorder(Trace* trace, std::string prefix = "")
      : trace_(trace), prefix_(std::move(prefix)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { trace_->push_back(prefix_ + hook); }
  Trace* trace_;
  std::string prefix_;
};

// One behaviour on "Cook", a child of "Kitchen"; each step of a case writes its own name into
// the trace, so the expected sequence reads as the script that produced it.
enum class Setup { Active, InactiveSelf, InactiveParent, InConstructionScope };
// Frame is the only step that lets time pass. The others act between frames, so hooks that follow
// them directly in a trace ran inside the call itself.
enum class Op {
  Frame,
  Activate,
  Deactivate,
  ActivateParent,
  DeactivateParent,
  Enable,
  Disable,
  Destroy,
  DestroyComponent,
  DestroyParent
};

// The expected trace holds script words and hook names together, and it has to match in full, so a
// hook that must not run is checked simply by its absence.
struct LifecycleCase {
  const char* name;
  Setup setup;
  std::vector<Op> ops;
  Trace expected;
};

// The test library finds this through the argument's namespace and prints the case name on
// failure, in place of the raw bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) {
  *os << c.name;
}

class LifecycleOrder : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, RunsHooksInOrder) {
  const LifecycleCase& c = GetParam();
  GameObject* kitchen = Make("Kitchen");
  GameObject* cook = nullptr;
  Recorder* rec = nullptr;
  switch (c.setup) {
    case Setup::Active:
    case Setup::InactiveSelf:
    case Setup::InactiveParent:
      // The parent is switched off before the child exists, and the child below before it gets its
      // component. On an active object AddComponent calls Awake and OnEnable at once, which would
      // be too late to prevent.
      if (c.setup == Setup::InactiveParent) kitchen->SetActive(false);
      cook = Make("Cook", &kitchen->transform());
      if (c.setup == Setup::InactiveSelf) cook->SetActive(false);
      trace.push_back("add");
      rec = cook->AddComponent<Recorder>(&trace);
      break;
    case Setup::InConstructionScope: {
      // The scope ends at the brace after "close" is written, so Awake and OnEnable must come
      // behind that word.
      Engine::ConstructionScope scope(engine());
      cook = Make("Cook", &kitchen->transform());
      trace.push_back("add");
      rec = cook->AddComponent<Recorder>(&trace);
      trace.push_back("close");
      break;
    }
  }
  for (Op op : c.ops) {
    switch (op) {
      case Op::Frame:
        // Each word is written before its action, so that hooks called by the action appear after
        // it.
        trace.push_back("frame");
        Frames(1);
        break;
      case Op::Activate:
        trace.push_back("activate");
        cook->SetActive(true);
        break;
      case Op::Deactivate:
        trace.push_back("deactivate");
        cook->SetActive(false);
        break;
      case Op::ActivateParent:
        trace.push_back("activate parent");
        kitchen->SetActive(true);
        break;
      case Op::DeactivateParent:
        trace.push_back("deactivate parent");
        kitchen->SetActive(false);
        break;
      case Op::Enable:
        trace.push_back("enable");
        rec->SetEnabled(true);
        break;
      case Op::Disable:
        trace.push_back("disable");
        rec->SetEnabled(false);
        break;
      case Op::Destroy:
        trace.push_back("destroy");
        // Destruction waits for the end of the next frame, so its hooks follow the word "frame".
        // That last frame gives the doomed behaviour no updates, and no Start if it had none yet.
        engine().Destroy(cook);
        break;
      case Op::DestroyComponent:
        trace.push_back("destroy component");
        // Removes the behaviour alone; cook stays, and the hooks are the same as for destroying
        // the object.
        engine().Destroy(rec);
        break;
      case Op::DestroyParent:
        trace.push_back("destroy parent");
        // The child goes with its parent, so the recorder on cook hears OnDisable and OnDestroy
        // although only kitchen was named.
        engine().Destroy(kitchen);
        break;
    }
  }
  EXPECT_THAT(trace, ElementsAreArray(c.expected));
}

// Expands to three list entries, the hooks of one ordinary frame. At a step of 1/60 s the cases
// expect exactly one FixedUpdate in each.
#define KC_FRAME "FixedUpdate", "Update", "LateUpdate"

// Awake runs once, when the object is first active, even if the component is disabled; OnEnable
// also needs the component enabled. Start waits for the first frame in which both hold and is
// never repeated, so "DeactivatedAndReactivated" shows a second OnEnable but no second Start.
// Ending hooks mirror this: an object destroyed while inactive has had its OnDisable already and
// gets just OnDestroy, and one that never woke gets neither. The case names become test names, so
// they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(
        LifecycleCase{"CreatedActive",
                      Setup::Active,
                      {Op::Frame, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "frame", KC_FRAME}},
        LifecycleCase{
            "CreatedInactiveActivatedLater",
            Setup::InactiveSelf,
            {Op::Frame, Op::Activate, Op::Frame},
            {"add", "frame", "activate", "Awake", "OnEnable", "frame", "Start", KC_FRAME}},
        LifecycleCase{
            "UnderInactiveParentActivatedLater",
            Setup::InactiveParent,
            {Op::Frame, Op::ActivateParent, Op::Frame},
            {"add", "frame", "activate parent", "Awake", "OnEnable", "frame", "Start", KC_FRAME}},
        LifecycleCase{"InactiveSelfStaysAsleepWhenParentToggles",
                      Setup::InactiveSelf,
                      {Op::DeactivateParent, Op::ActivateParent, Op::Frame, Op::Activate},
                      {"add", "deactivate parent", "activate parent", "frame", "activate", "Awake",
                       "OnEnable"}},
        LifecycleCase{"DeactivatedAndReactivated",
                      Setup::Active,
                      {Op::Frame, Op::Deactivate, Op::Frame, Op::Activate, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "deactivate",
                       "OnDisable", "frame", "activate", "OnEnable", "frame", KC_FRAME}},
        LifecycleCase{"ParentDeactivatedAndReactivated",
                      Setup::Active,
                      {Op::Frame, Op::DeactivateParent, Op::Frame, Op::ActivateParent},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "deactivate parent",
                       "OnDisable", "frame", "activate parent", "OnEnable"}},
        LifecycleCase{"DeactivatedBeforeItsFirstFrame",
                      Setup::Active,
                      {Op::Deactivate, Op::Frame, Op::Activate, Op::Frame},
                      {"add", "Awake", "OnEnable", "deactivate", "OnDisable", "frame", "activate",
                       "OnEnable", "frame", "Start", KC_FRAME}},
        LifecycleCase{"DisabledAndEnabled",
                      Setup::Active,
                      {Op::Frame, Op::Disable, Op::Frame, Op::Enable, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "disable",
                       "OnDisable", "frame", "enable", "OnEnable", "frame", KC_FRAME}},
        LifecycleCase{"DisabledBeforeStart",
                      Setup::Active,
                      {Op::Disable, Op::Frame, Op::Enable, Op::Frame},
                      {"add", "Awake", "OnEnable", "disable", "OnDisable", "frame", "enable",
                       "OnEnable", "frame", "Start", KC_FRAME}},
        LifecycleCase{"DisabledWhileInactiveStillWakes",
                      Setup::InactiveSelf,
                      {Op::Disable, Op::Activate, Op::Frame, Op::Enable, Op::Frame},
                      {"add", "disable", "activate", "Awake", "frame", "enable", "OnEnable",
                       "frame", "Start", KC_FRAME}},
        LifecycleCase{"Destroyed",
                      Setup::Active,
                      {Op::Frame, Op::Destroy, Op::Frame, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "destroy", "frame",
                       "OnDisable", "OnDestroy", "frame"}},
        LifecycleCase{"ComponentDestroyed",
                      Setup::Active,
                      {Op::Frame, Op::DestroyComponent, Op::Frame, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "destroy component",
                       "frame", "OnDisable", "OnDestroy", "frame"}},
        LifecycleCase{"ParentDestroyed",
                      Setup::Active,
                      {Op::Frame, Op::DestroyParent, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "destroy parent",
                       "frame", "OnDisable", "OnDestroy"}},
        LifecycleCase{"DestroyedInTheFrameItWasMade",
                      Setup::Active,
                      {Op::Destroy, Op::Frame},
                      {"add", "Awake", "OnEnable", "destroy", "frame", "OnDisable", "OnDestroy"}},
        LifecycleCase{"DestroyedWhileInactive",
                      Setup::Active,
                      {Op::Frame, Op::Deactivate, Op::Destroy, Op::Frame},
                      {"add", "Awake", "OnEnable", "frame", "Start", KC_FRAME, "deactivate",
                       "OnDisable", "destroy", "frame", "OnDestroy"}},
        LifecycleCase{"DestroyedBeforeItEverWoke",
                      Setup::InactiveSelf,
                      {Op::Destroy, Op::Frame},
                      {"add", "destroy", "frame"}},
        LifecycleCase{"BuiltInAConstructionScope",
                      Setup::InConstructionScope,
                      {Op::Frame},
                      {"add", "close", "Awake", "OnEnable", "frame", "Start", KC_FRAME}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef KC_FRAME

TEST_F(EngineTest, ActiveInHierarchyFollowsEveryAncestor) {
  GameObject* town = Make("Town");
  GameObject* street = Make("Street", &town->transform());
  GameObject* shop = Make("Shop", &street->transform());

  town->SetActive(false);
  // activeSelf is the object's own switch and ignores its ancestors, whereas activeInHierarchy
  // needs every switch up to the root to be on.
  EXPECT_TRUE(shop->activeSelf());
  EXPECT_FALSE(shop->activeInHierarchy());
  EXPECT_FALSE(street->activeInHierarchy());

  // Switched off while already inactive through the town. The switch must be remembered, or
  // turning the town on would wake the shop as well.
  street->SetActive(false);
  town->SetActive(true);
  EXPECT_FALSE(shop->activeInHierarchy()) << "the street in between is still off";
  street->SetActive(true);
  EXPECT_TRUE(shop->activeInHierarchy());
}

TEST_F(EngineTest, ReparentingUnderAnInactiveObjectDisablesAndBackEnables) {
  GameObject* hidden = Make("Hidden");
  hidden->SetActive(false);
  GameObject* cook = Make("Cook");
  cook->AddComponent<Recorder>(&trace);
  // Drops the Awake and OnEnable marks from AddComponent, so that the trace holds only what
  // reparenting causes.
  trace.clear();

  // The change is felt inside SetParent; no frame is run in this test. A null parent puts the
  // object back at the root.
  cook->transform().SetParent(&hidden->transform());
  EXPECT_FALSE(cook->activeInHierarchy());
  cook->transform().SetParent(nullptr);
  EXPECT_TRUE(cook->activeInHierarchy());
  EXPECT_THAT(trace, ElementsAre("OnDisable", "OnEnable"));
}

// Scene builders set fields after AddComponent; Awake must see them.
class Oven : public Behaviour {
  KC_TYPE(Oven)
  explicit Oven(Trace* trace) : trace_(trace) {}
  // Starts at 0, so a trace that reads "sees 0" means Awake ran before the builder had set the
  // field.
  int seconds = 0;
  void Awake() override { trace_->push_back(name() + " Awake sees " + std::to_string(seconds)); }
  void OnEnable() override { trace_->push_back(name() + " OnEnable"); }
  void Start() override { trace_->push_back(name() + " Start"); }

 private:
  std::string name() const { return gameObject().name; }
  Trace* trace_;
};

TEST_F(EngineTest, ConstructionScopeDefersAwakeUntilTheOutermostScopeCloses) {
  {
    Engine::ConstructionScope outer(engine());
    GameObject* a = Make("A");
    // The field is set on the pointer that AddComponent returns. Without the scope, Awake would
    // already have run by then.
    a->AddComponent<Oven>(&trace)->seconds = 5;
    {
      Engine::ConstructionScope inner(engine());
      GameObject* b = Make("B", &a->transform());
      // Closing the inner scope right after this must leave B asleep, because the outer one is
      // still open and A may not be finished.
      b->AddComponent<Oven>(&trace)->seconds = 7;
    }
    EXPECT_THAT(trace, ::testing::IsEmpty()) << "an inner scope must not activate anything";
    GameObject* c = Make("C");
    c->AddComponent<Oven>(&trace)->seconds = 9;
  }
  Frames(1);
  // Objects wake in the order they were made, each getting Awake and OnEnable before the next
  // one's turn. The Starts come later, together, in the first frame.
  EXPECT_THAT(trace, ElementsAre("A Awake sees 5", "A OnEnable", "B Awake sees 7", "B OnEnable",
                                 "C Awake sees 9", "C OnEnable", "A Start", "B Start", "C Start"));
}

TEST_F(EngineTest, ConstructionScopeLeavesObjectsMadeInactiveAsleep) {
  {
    Engine::ConstructionScope scope(engine());
    GameObject* a = Make("A");
    a->AddComponent<Oven>(&trace);
    // The object was active when the component was added. What counts is its state when the scope
    // closes, so nothing wakes, and the frame after it brings nothing either.
    a->SetActive(false);
  }
  Frames(1);
  EXPECT_THAT(trace, ::testing::IsEmpty());
}

// The scope's end walks each object once, however many of its ancestors were touched too: an
// object deactivated under an ancestor that stayed active must still hear OnDisable, and one
// woken under a touched ancestor must wake once.
TEST_F(EngineTest, ConstructionScopeBringsEveryTouchedObjectUpToDateOnce) {
  GameObject* kitchen = Make("Kitchen");
  GameObject* cook = Make("Cook", &kitchen->transform());
  cook->AddComponent<Recorder>(&trace, "cook:");
  GameObject* oven = nullptr;
  trace.clear();
  {
    Engine::ConstructionScope scope(engine());
    // Off and on again leaves the kitchen as it was, so this pair must give its children no hooks.
    kitchen->SetActive(false);
    kitchen->SetActive(true);
    // This is the only lasting change to an object that was already awake: the single OnDisable in
    // the trace comes from here.
    cook->SetActive(false);
    oven = Make("Oven", &kitchen->transform());
    GameObject* door = Make("Door", &oven->transform());
    door->AddComponent<Recorder>(&trace, "door:");
    // Off and on before the door has ever woken. It ends up active and must wake once, not once
    // for each change or each touched ancestor.
    door->SetActive(false);
    door->SetActive(true);
  }
  EXPECT_THAT(trace, ElementsAre("door:Awake", "door:OnEnable", "cook:OnDisable"));
  // The component's own switch is still on, but its object is inactive, and both are needed.
  EXPECT_FALSE(cook->GetComponent<Recorder>()->isActiveAndEnabled());
}

// Spawns new behaviours from its own Update: the Update list grows (and reallocates) while it
// is walked.
class Spawner : public Behaviour {
  KC_TYPE(Spawner)
  explicit Spawner(Trace* trace) : trace_(trace) {}
  // Set by the test, and counted down to 0 in one Update so that later frames spawn nothing.
  int toSpawn = 0;
  void Update() override {
    for (; toSpawn > 0; --toSpawn) {
      GameObject* o = Engine::Current().CreateGameObject("Spawned");
      // The prefix runs from "200:" down to "1:". Awake and OnEnable run right here, inside the
      // Update of the spawner.
      o->AddComponent<Recorder>(trace_, std::to_string(toSpawn) + ":");
    }
  }

 private:
  Trace* trace_;
};

TEST_F(EngineTest, BehaviourAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  Spawner* spawner = Make("Spawner")->AddComponent<Spawner>(&trace);
  spawner->toSpawn = 200;
  Frames(1);
  // 200 behaviours with two marks each give 400, so none of them got a Start or an update in the
  // frame that made them.
  ASSERT_EQ(trace.size(), 400u);
  for (const std::string& line : trace)
    EXPECT_THAT(line, ::testing::AnyOf(HasSubstr("Awake"), HasSubstr("OnEnable"))) << line;

  trace.clear();
  Frames(1);
  // Every Start comes before the first of their fixed steps and updates.
  ASSERT_EQ(trace.size(), 800u);
  // 200 Starts come first, then three hooks for each of the 200, which makes up the 800.
  for (size_t i = 0; i < 200; ++i) EXPECT_THAT(trace[i], HasSubstr("Start"));
  for (size_t i = 200; i < 800; ++i) EXPECT_THAT(trace[i], ::testing::Not(HasSubstr("Start")));
}

// Adds a Recorder to its own object from Start, so the list of behaviours waiting for Start grows
// while it is being worked through.
class Starter : public Behaviour {
  KC_TYPE(Starter)
  explicit Starter(Trace* trace) : trace_(trace) {}
  void Start() override {
    // A Start that adds behaviours: they start in the same pass, before any Update.
    trace_->push_back("Starter Start");
    gameObject().AddComponent<Recorder>(trace_);
  }
  void Update() override { trace_->push_back("Starter Update"); }

 private:
  Trace* trace_;
};

TEST_F(EngineTest, BehaviourAddedInStartStartsBeforeTheFirstUpdate) {
  Make("Cook")->AddComponent<Starter>(&trace);
  Frames(1);
  // The Recorder wakes inside the Start call and starts in the same pass, so it gets a full first
  // frame. "Starter Update" precedes "Update" because the Starter was added first.
  EXPECT_THAT(trace, ElementsAre("Starter Start", "Awake", "OnEnable", "Start", "FixedUpdate",
                                 "Starter Update", "Update", "LateUpdate"));
}

class Counting : public Behaviour {
  KC_TYPE(Counting)
  int updates = 0;
  // Counts resumptions of Tick, as a measure of frames that does not depend on Update.
  int routineSteps = 0;
  void Update() override { ++updates; }
  Routine Tick() {
    // Never returns by itself; each co_await hands control back until the next frame, so the loop
    // does not block.
    for (;;) {
      co_await NextFrame();
      ++routineSteps;
    }
  }
};

TEST_F(EngineTest, DisablingStopsUpdateButNotRoutines) {
  Counting* c = Make("Clock")->AddComponent<Counting>();
  c->StartCoroutine(c->Tick());
  Frames(2);
  c->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(c->updates, 2);
  // The routine was waiting before frame 1, so it advances once in each of the 2 + 3 frames.
  // Update was called only in the two frames before disabling.
  EXPECT_EQ(c->routineSteps, 5);
  EXPECT_FALSE(c->isActiveAndEnabled());
}

class Faulty : public Behaviour {
  KC_TYPE(Faulty)
  void Update() override { throw std::runtime_error("oven on fire"); }
};

TEST_F(EngineTest, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  // Made before the Clock, so its failing Update comes first and an exception that ended the walk
  // would keep the Clock from counting.
  Make("Broken")->AddComponent<Faulty>();
  Counting* after = Make("Clock")->AddComponent<Counting>();
  EXPECT_NO_THROW(Frames(2));
  EXPECT_EQ(after->updates, 2);
  auto errors = log.Errors();
  // One error per frame: a behaviour that throws stays enabled and is called again in the next
  // frame.
  ASSERT_EQ(errors.size(), 2u);
  // The log line has to lead a reader to the spot: type and hook, the object's name, and the
  // exception's text.
  EXPECT_THAT(errors[0], HasSubstr("Faulty.Update"));
  EXPECT_THAT(errors[0], HasSubstr("Broken"));
  EXPECT_THAT(errors[0], HasSubstr("oven on fire"));
}

TEST_F(EngineTest, PhaseHandlerThatThrowsAnythingIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  int renders = 0;
  // Throws an int, which has no message, so the engine must catch more than std::exception.
  engine().AddPhaseHandler(Phase::Tweens, [] { throw 3; });
  engine().AddPhaseHandler(Phase::EndOfFrame, [] { throw std::logic_error("layout loop"); });
  engine().AddPhaseHandler(Phase::Render, [&] { ++renders; });
  EXPECT_NO_THROW(Frames(2));
  // Render comes after both failing phases, so two renders show that neither failure cut a frame
  // short.
  EXPECT_EQ(renders, 2);
  // Two failing handlers over two frames.
  EXPECT_EQ(log.Errors().size(), 4u);
}

TEST_F(EngineTest, PhaseHandlersAddedOrRemovedDuringAPhaseCountFromTheNextFrame) {
  std::vector<std::string> ran;
  // Stands for something the second handler depends on, freed as soon as that handler is removed.
  auto gone = std::make_unique<int>(0);
  int second = 0;
  engine().AddPhaseHandler(Phase::Tweens, [&] {
    ran.push_back("first");
    // True in the first frame only, so the removal and the addition happen once.
    if (gone) {
      // second is captured by reference because its id is assigned further down, before any frame
      // runs.
      engine().RemovePhaseHandler(second);
      gone.reset();  // what the removed handler served
      engine().AddPhaseHandler(Phase::Tweens, [&] { ran.push_back("added"); });
    }
  });
  second = engine().AddPhaseHandler(Phase::Tweens, [&] {
    // Removal must hold at once, even later in the same phase, because what the handler used may
    // already be gone. This differs from Event, where a handler removed during a raise still gets
    // that raise.
    ASSERT_TRUE(gone) << "a removed handler ran";
    ran.push_back("second");
  });
  Frames(2);
  // Frame 1 gives "first" alone: "second" was removed before its turn and "added" has to wait.
  // Frame 2 gives "first" and "added".
  EXPECT_THAT(ran, ElementsAre("first", "first", "added"));
}

// Everything one frame runs, each writing into one trace.
class FrameProbe : public Behaviour {
  KC_TYPE(FrameProbe)
  explicit FrameProbe(Trace* trace) : trace_(trace) {}
  void Start() override {
    // A delay of exactly one frame, counted from Start in frame 1, falls due in frame 2, which is
    // the frame being examined.
    Invoke("call", static_cast<float>(kFrame), [this] { trace_->push_back("delayed call"); });
    StartCoroutine(Run());
  }
  void FixedUpdate() override { trace_->push_back("FixedUpdate"); }
  void Update() override { trace_->push_back("Update"); }
  void LateUpdate() override { trace_->push_back("LateUpdate"); }
  Routine Run() {
    // Puts the mark in the frame after Start, alongside the delayed call.
    co_await NextFrame();
    trace_->push_back("routine");
  }

 private:
  Trace* trace_;
};

TEST_F(EngineTest, FrameRunsItsPartsInTheDocumentedOrder) {
  Make("Probe")->AddComponent<FrameProbe>(&trace);
  // Also gets the probe's Start out of the way, so the examined frame is an ordinary one.
  Frames(1);  // Start schedules the delayed call and the routine for the next frame
  const std::pair<Phase, const char*> phases[] = {{Phase::Input, "input"},
                                                  {Phase::FixedStep, "physics"},
                                                  {Phase::Tweens, "tweens"},
                                                  {Phase::EndOfFrame, "end of frame"},
                                                  {Phase::Render, "render"}};
  // Registered after the first frame, so each handler marks only the second. The name is copied
  // into the handler because the loop variable ends with each turn.
  for (auto [phase, name] : phases)
    engine().AddPhaseHandler(phase, [this, name = name] { trace.push_back(name); });
  MainThreadDispatcher::Post([this] { trace.push_back("dispatched"); });
  GameObject* doomed = Make("Doomed");
  doomed->AddComponent<Recorder>(&trace, "doomed ");
  // Asked for between frames and carried out in the next one, after the EndOfFrame handlers and
  // before Render, so a destroyed object is never drawn in that frame.
  engine().Destroy(doomed);
  // Must come after all the set-up: it removes the first frame's marks and the Awake and OnEnable
  // of the doomed object.
  trace.clear();

  Frames(1);
  // The doomed recorder has no Start or update marks here, since its destruction was already
  // pending when the frame began.
  EXPECT_THAT(trace, ElementsAre("input", "dispatched", "FixedUpdate", "physics", "Update",
                                 "delayed call", "routine", "tweens", "LateUpdate", "end of frame",
                                 "doomed OnDisable", "doomed OnDestroy", "render"));
}

}  // namespace
}  // namespace engine::testing
