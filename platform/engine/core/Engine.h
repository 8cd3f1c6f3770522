#pragma once
// The engine: owns scene objects and scenes, runs the frame loop, the routines, the delayed calls
// and the phase hooks that the platform's systems (physics, tweens, UI, render) plug into.
//
// Frame order: time; input; dispatched work; scene loading; fixed steps (FixedUpdate, then the
// physics hooks); Update; delayed calls; routines; tweens; LateUpdate; end-of-frame hooks;
// destruction; render.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Coroutine.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Scene.h"

namespace engine {

class GameObject;
class Engine;

// A per-engine service (physics world, tween runner, UI, input, audio). Made on first use by
// Engine::System<S>(), which calls S(Engine&); destroyed after every scene object is gone.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // A new scene replaces the loaded ones: called after the old objects are gone and before the
  // scene's builder runs, so settings a scene makes (fog, ambient light) do not leak into the next.
  virtual void OnSceneReplaced() {}
};

enum class Phase {
  Input,       // read devices, before anything else
  FixedStep,   // once per fixed step, after FixedUpdate (physics steps and reports triggers)
  Tweens,      // after routines, before LateUpdate
  EndOfFrame,  // after LateUpdate, before destruction (UI layout)
  Render,      // last
  Count
};

struct EngineConfig {
  double fixedDeltaTime = 1.0 / 60.0;
  int maxFixedStepsPerFrame = 8;
  // Frames a scene load spends between 0 and 0.9 before the new scene replaces the old.
  int sceneLoadFrames = 3;
  uint32_t seed = 0;
  // Where real time comes from: null means simulated (advances by each frame's step).
  std::function<double()> realClock;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live engine. Exactly one exists while the game (or a test) runs.
  static Engine& Current();
  static bool HasCurrent();

  // --- objects ---
  // Created in the active scene (or the scene being built), active, at the root.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Takes effect at the end of the frame. Destroying a Transform destroys its object.
  void Destroy(Object* object);
  // Moves the object's root to the kept scene, which no load replaces.
  void DontDestroyOnLoad(GameObject* object);

  // While a construction scope is open, added components get no Awake/OnEnable; when the last
  // scope closes, every object touched in it is brought to its active state in creation order.
  // Scene builders and prefab spawns use it so that Awake sees the fields they set.
  class ConstructionScope {
   public:
    explicit ConstructionScope(Engine& e);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    Engine& engine_;
  };

  template <class T>
  T* FindObjectOfType() const;
  // First active component of a registered type in the loaded scenes (the kept one included).
  Component* FindComponentOfType(const TypeInfo& type) const;
  // "Root/Child/Grandchild": a root object of a loaded scene, then children by name. Inactive
  // objects are found too.
  GameObject* FindByPath(std::string_view path) const;
  // Every root of every loaded scene, the kept scene last.
  std::vector<GameObject*> AllRoots() const;

  // --- scenes ---
  void RegisterScene(std::string name, int buildIndex, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // Null (and an error in the log) for a scene that is not registered.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // Replaces the loaded scenes now; used at start-up. False for an unknown scene. Called from
  // OnDisable or OnDestroy during a teardown, it is done at the start of the next frame.
  bool LoadScene(std::string_view name);
  Scene* activeScene() const { return activeScene_; }
  std::vector<Scene*> loadedScenes() const;  // without the kept scene
  Scene& keptScene() { return *kept_; }

  // --- time ---
  // Runs one frame; realDelta is the real time since the last frame.
  void Step(double realDelta);
  double time() const { return time_; }
  // Inside a fixed step this is the fixed step.
  double deltaTime() const;
  double unscaledTime() const { return unscaledTime_; }
  double unscaledDeltaTime() const { return unscaledDelta_; }
  double realtimeSinceStartup() const;
  // Real time that passes with no frame, as while a phone keeps the game in the background.
  // Only the simulated clock of headless runs needs telling; a real clock just goes on.
  void PassRealTimeWithoutFrames(double seconds);
  double fixedDeltaTime() const { return config_.fixedDeltaTime; }
  uint64_t frameCount() const { return frameCount_; }
  float timeScale() const { return timeScale_; }
  // While game time is held (a full-screen ad over the game) the scale stays 0 whatever the game
  // asks for; the game's latest request takes effect when the last hold is released.
  void SetTimeScale(float scale);
  void HoldGameTime();
  void ReleaseGameTime();
  bool gameTimeHeld() const { return timeHolds_ > 0; }
  bool inFixedStep() const { return inFixedStep_; }

  // --- hooks ---
  // Handlers run in registration order; the returned id removes one.
  int AddPhaseHandler(Phase phase, std::function<void()> fn);
  void RemovePhaseHandler(int id);

  // Tells every active behaviour that the game went to the background or came back.
  void SendApplicationPause(bool paused);

  std::mt19937& random() { return random_; }

  template <class S>
  S& System() {
    static_assert(std::is_base_of_v<EngineSystem, S>);
    for (auto& [type, sys] : systems_)
      if (type == std::type_index(typeid(S))) return static_cast<S&>(*sys);
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(owned));
    return ref;
  }
  template <class S>
  S* FindSystem() const {
    for (auto& [type, sys] : systems_)
      if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
    return nullptr;
  }

  // --- used by GameObject and Behaviour ---
  Coroutine StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(Behaviour& owner, Coroutine c);
  void StopRoutines(const Behaviour& owner);
  void AddInvoke(Behaviour& owner, std::string key, double delay, double period,
                 std::function<void()> fn);
  void CancelInvokes(const Behaviour& owner, std::string_view key, bool all);
  bool IsInvoking(const Behaviour& owner, std::string_view key) const;
  size_t runningRoutineCount() const;

  static constexpr uint8_t kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4;

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;
  friend class Component;

  struct RoutineEntry;
  struct InvokeEntry;
  struct PhaseHandler {
    int id;
    Phase phase;
    std::function<void()> fn;
  };

  // Brings the subtree under obj to its current activeInHierarchy state: Awake/OnEnable for
  // what is now active, OnDisable for what is not. Safe to call repeatedly.
  void SyncActivation(GameObject& obj);
  // The same for a subtree whose root's activeInHierarchy is known to be `active`, so that no
  // step walks up the ancestors again while no hook has changed what is active.
  void SyncSubtree(GameObject& obj, bool active);
  // `known`: the object's activeInHierarchy as of activation version `knownAt`, when known.
  void ActivateBehaviour(Behaviour& b, const bool* known = nullptr, uint64_t knownAt = 0);
  void DeactivateBehaviour(Behaviour& b);
  void OnComponentAttached(GameObject& obj, Component& c);
  void OnBehaviourEnabledChanged(Behaviour& b);
  void AddRoot(GameObject& obj, Scene* scene);
  void RemoveRoot(GameObject& obj);

  void RunPendingStarts();
  void RunFixedSteps();
  void RunUpdates(uint8_t hook);
  void RunInvokes();
  void RunRoutines();
  void RunPhase(Phase phase);
  void AdvanceSceneLoad();
  void ActivateScene(const std::string& name);
  void FlushDestroyed();
  void DestroyNow(std::vector<GameObject*> roots, std::vector<Component*> components);
  void CollectSubtree(GameObject& obj, std::vector<GameObject*>& out);
  static bool Resumable(const RoutineEntry& e, uint64_t frame, double time, double realtime);

  EngineConfig config_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded, in load order
  std::unique_ptr<Scene> kept_;
  Scene* activeScene_ = nullptr;
  Scene* buildingScene_ = nullptr;

  struct SceneDef {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
  };
  std::vector<SceneDef> sceneDefs_;
  std::deque<std::shared_ptr<AsyncOperation>> pendingLoads_;

  std::vector<Behaviour*> behaviours_[3];  // Update, LateUpdate, FixedUpdate lists
  int updateWalks_ = 0;                    // walks over those lists under way
  bool behaviourHoles_ = false;            // destroyed entries nulled during a walk
  int teardowns_ = 0;                      // DestroyNow calls under way
  std::vector<ObjectHandle> startPending_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  std::vector<PhaseHandler> phaseHandlers_;
  int nextPhaseHandler_ = 1;
  uint64_t nextRoutineId_ = 1;

  std::vector<ObjectHandle> destroyQueue_;
  int constructionDepth_ = 0;
  std::vector<ObjectHandle> constructionTouched_;
  // Bumped by every change of what is active (SetActive, SetParent): a state computed at one
  // version holds until the next.
  uint64_t activationVersion_ = 0;
  uint64_t flushId_ = 0, flushCount_ = 0;  // the construction flush under way (0: none)

  double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDelta_ = 0, simulatedRealtime_ = 0;
  double realStart_ = 0;
  double fixedAccumulator_ = 0;
  uint64_t frameCount_ = 0;
  float timeScale_ = 1;
  float requestedTimeScale_ = 1;
  int timeHolds_ = 0;
  bool inFixedStep_ = false;
  std::mt19937 random_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;
};

// Static views of the live engine, as game code reads them.
struct Time {
  static double time() { return Engine::Current().time(); }
  static double deltaTime() { return Engine::Current().deltaTime(); }
  static double unscaledTime() { return Engine::Current().unscaledTime(); }
  static double unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static double realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
  static double fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
  static uint64_t frameCount() { return Engine::Current().frameCount(); }
  static float timeScale() { return Engine::Current().timeScale(); }
  static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
};

struct SceneManager {
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
    return Engine::Current().LoadSceneAsync(name);
  }
  static Scene* GetActiveScene() { return Engine::Current().activeScene(); }
};

// Free functions in the engine's own vocabulary, so that component code reads Destroy(object) and
// DontDestroyOnLoad(object) without reaching for the current engine each time.
inline void Destroy(Object* o) {
  Engine::Current().Destroy(o);
}
inline void DontDestroyOnLoad(GameObject* o) {
  Engine::Current().DontDestroyOnLoad(o);
}

}  // namespace engine

#include "platform/engine/core/GameObject.h"

namespace engine {
template <class T>
T* Engine::FindObjectOfType() const {
  for (GameObject* root : AllRoots())
    if (T* t = root->GetComponentInChildren<T>(false)) {
      if constexpr (std::is_base_of_v<Behaviour, T>) {
        // Only enabled behaviours count as active; look further for one.
        for (T* c : root->GetComponentsInChildren<T>(false))
          if (static_cast<Behaviour*>(c)->enabled()) return c;
      } else {
        return t;
      }
    }
  return nullptr;
}
}  // namespace engine
