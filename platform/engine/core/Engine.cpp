/*
 * Runs the game loop: it owns the scenes, objects, routines and delayed calls, and Step drives
 * them through one frame in a fixed order. Calls from game code can come back in at any hook, so
 * work lists are walked by index, as snapshots or through handles that are resolved again after
 * each hook. Destroy only marks and queues; FlushDestroyed and ActivateScene free memory through
 * DestroyNow. Activation changes made inside a ConstructionScope are collected and applied when
 * the outermost scope closes.
 */
#include "platform/engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <unordered_set>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/MainThreadDispatcher.h"

namespace engine {

namespace {
// The engine that Current() returns. The constructor sets it, and the destructor clears it if it
// still points to the engine being destroyed.
Engine* g_current = nullptr;
// Slack for rounding in summed times. Adding 0.1 ten times gives slightly less than 1.0, and
// without the slack a wait until 1.0 would end a frame late.
constexpr double kTimeEpsilon = 1e-6;

// Runs one lifecycle hook; an error in the game's code is logged and the frame goes on.
template <class F>
void Guarded(const Behaviour& b, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on \"{}\" failed: {}", b.TypeName(), hook, b.gameObject().name, e.what());
  } catch (...) {
    Log::Error("{}.{} on \"{}\" failed", b.TypeName(), hook, b.gameObject().name);
  }
}
}  // namespace

// One started routine with its scheduler state. Entries are allocated one by one because the
// promises keep a pointer to `state`, which must not move when routines_ grows.
struct Engine::RoutineEntry {
  uint64_t id = 0;
  ObjectHandle owner;
  // The outermost frame, owned by this entry. An empty handle marks an entry that is over and
  // waits to be swept by RunRoutines.
  Routine::Handle root;
  RoutineState state;
  // Set by a stop request. If the routine is running at that moment its frame cannot be destroyed
  // yet, so whoever resumed it does so once Resume returns.
  bool stopped = false;
  bool running = false;
};

// One delayed call. `due` is in game time, so calls wait while timeScale is 0.
struct Engine::InvokeEntry {
  ObjectHandle owner;
  std::string key;
  double due = 0;
  double period = -1;  // below 0: once
  std::function<void()> fn;
  bool cancelled = false;
};

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  if (g_current)
    Log::Error("a second engine was created while one is running; the new one takes over");
  g_current = this;
  // Kept apart from scenes_, so ActivateScene does not tear its roots down with the others.
  kept_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  // Gives objects created before the first scene load a scene to belong to, as AddRoot falls back
  // to activeScene_.
  scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
  activeScene_ = scenes_.back().get();
  if (config_.realClock) realStart_ = config_.realClock();
}

Engine::~Engine() {
  // Objects go first, so that their OnDisable and OnDestroy hooks still find the systems alive.
  std::vector<GameObject*> roots = AllRoots();
  DestroyNow(roots, {});
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
  routines_.clear();
  objects_.clear();
  // Newest first: a later system may stand on an earlier one.
  while (!systems_.empty()) systems_.pop_back();
  // A newer engine may have taken over meanwhile; its pointer must stay.
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
  // Calling this needs a living engine. The assert vanishes in NDEBUG builds, so code that may run
  // without one should ask HasCurrent first.
  assert(g_current && "no engine is running");
  return *g_current;
}
bool Engine::HasCurrent() {
  return g_current != nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  // Just the roots are listed in a scene; a child is reached through its parent's transform.
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
  } else {
    AddRoot(*raw, nullptr);
  }
  // Inside a construction scope the object is noted, and its activation is worked out when the
  // scope closes.
  if (constructionDepth_ > 0) constructionTouched_.push_back(raw->handle());
  return raw;
}

void Engine::AddRoot(GameObject& obj, Scene* scene) {
  // Without an explicit scene, the one being built wins over the active one.
  if (!scene) scene = buildingScene_ ? buildingScene_ : activeScene_;
  obj.scene_ = scene;
  scene->roots_.push_back(&obj);
}

void Engine::RemoveRoot(GameObject& obj) {
  if (obj.scene_) std::erase(obj.scene_->roots_, &obj);
  obj.scene_ = nullptr;
}

// Destruction is deferred: the object is marked now and freed by FlushDestroyed near the end of
// the frame. Null and already marked objects are ignored, and destroying a Transform destroys its
// whole object.
void Engine::Destroy(Object* object) {
  if (!object || object->destroyPending_) return;
  if (auto* t = dynamic_cast<Transform*>(object)) {
    Destroy(&t->gameObject());
    return;
  }
  object->destroyPending_ = true;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    std::vector<GameObject*> subtree;
    CollectSubtree(*go, subtree);
    // The whole subtree is marked at once, so no Start, Update or OnEnable reaches any part of it
    // in the rest of the frame.
    for (GameObject* o : subtree) {
      o->destroyPending_ = true;
      for (auto& c : o->components_) c->destroyPending_ = true;
    }
  }
  // One handle for the top object is enough, since DestroyNow collects the subtree again. A handle
  // also survives the object being freed earlier, for example by a scene load.
  destroyQueue_.push_back(object->handle());
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Scenes list roots alone, so a child can be kept only by moving its whole tree.
  GameObject* root = &object->transform().root()->gameObject();
  if (root != object)
    Log::Warning("DontDestroyOnLoad(\"{}\"): not a root object; keeping its root \"{}\"",
                 object->name, root->name);
  if (root->scene_ == kept_.get()) return;
  RemoveRoot(*root);
  AddRoot(*root, kept_.get());
}

// Lists a parent before its children, which is also the order in which DestroyNow runs their
// hooks.
void Engine::CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) {
  out.push_back(&obj);
  for (Transform* c : obj.transform_->children_) CollectSubtree(c->gameObject(), out);
}

Engine::ConstructionScope::ConstructionScope(Engine& e) : engine_(e) {
  ++engine_.constructionDepth_;
}

Engine::ConstructionScope::~ConstructionScope() {
  // Scopes nest; an inner one leaves its touched objects to the outermost.
  if (--engine_.constructionDepth_ > 0) return;
  // The list is taken out first because the hooks run below may open scopes of their own and touch
  // more objects.
  std::vector<ObjectHandle> touched;
  touched.swap(engine_.constructionTouched_);
  // An object brought up to date once in this flush stays so (every later change syncs itself),
  // so each object is walked once however many of its ancestors were touched too.
  const uint64_t outer = engine_.flushId_;
  // Each flush gets a fresh number, so marks left by an earlier one cannot match. If a hook in
  // flush 5 opens a scope, that scope flushes as 6 and then 5 is restored.
  engine_.flushId_ = ++engine_.flushCount_;
  for (ObjectHandle h : touched)
    if (auto* o = dynamic_cast<GameObject*>(ObjectTable::Resolve(h));
        o && o->syncedIn_ != engine_.flushId_)
      engine_.SyncActivation(*o);
  engine_.flushId_ = outer;
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(GameObject& obj, Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  // Bit i of hooks_ puts the behaviour in list i, which RunUpdates reads as Update, LateUpdate and
  // FixedUpdate for 0, 1 and 2.
  for (int i = 0; i < 3; ++i)
    if (b->hooks_ & (1u << i)) behaviours_[i].push_back(b);
  b->registered_ = true;
  if (constructionDepth_ > 0) {
    // Several components added in a row to one object leave a single entry. Other repeats are
    // dropped through syncedIn_ during the flush.
    if (constructionTouched_.empty() || constructionTouched_.back() != obj.handle())
      constructionTouched_.push_back(obj.handle());
    return;
  }
  if (obj.activeInHierarchy()) ActivateBehaviour(*b);
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
  if (constructionDepth_ > 0) {
    constructionTouched_.push_back(b.gameObject().handle());
    return;
  }
  // Nothing to do yet: when the object becomes active, SyncSubtree calls ActivateBehaviour, which
  // looks at enabled_ then.
  if (!b.gameObject().activeInHierarchy()) return;
  if (b.enabled_) {
    ActivateBehaviour(b);
  } else {
    DeactivateBehaviour(b);
  }
}

// Brings a behaviour up: Awake once, even if it is disabled, then OnEnable if it is enabled and
// its object active, then a place in the queue for Start. `known` is the caller's answer to
// whether the object is active, and it counts only while activationVersion_ still equals knownAt.
void Engine::ActivateBehaviour(Behaviour& b, const bool* known, uint64_t knownAt) {
  if (b.isDestroyPending()) return;
  // A hook that loads a scene at once destroys this behaviour under us; the handle tells.
  const ObjectHandle self = b.handle();
  if (!b.awoken_) {
    // Set before the hook, so that an Awake which leads back here does not run a second time.
    b.awoken_ = true;
    Guarded(b, "Awake", [&] { b.Awake(); });
    if (!ObjectTable::Resolve(self)) return;
  }
  // Read after Awake, which may have deactivated the object or disabled the behaviour.
  const bool active =
      known && activationVersion_ == knownAt ? *known : b.gameObject().activeInHierarchy();
  if (b.enabled_ && !b.enableCalled_ && active && !b.isDestroyPending()) {
    b.enableCalled_ = true;
    Guarded(b, "OnEnable", [&] { b.OnEnable(); });
    // A behaviour disabled and enabled again before its Start is queued twice; RunPendingStarts
    // skips the second entry.
    if (ObjectTable::Resolve(self) && !b.started_) startPending_.push_back(self);
  }
}

void Engine::DeactivateBehaviour(Behaviour& b) {
  // enableCalled_ pairs the hooks: OnDisable runs only after an OnEnable, and once for each.
  if (!b.enableCalled_) return;
  b.enableCalled_ = false;
  Guarded(b, "OnDisable", [&] { b.OnDisable(); });
}

void Engine::SyncActivation(GameObject& obj) {
  if (constructionDepth_ > 0) {
    constructionTouched_.push_back(obj.handle());
    return;
  }
  SyncSubtree(obj, obj.activeInHierarchy());
}

// Applies a known active state to an object, its components first and then its children. Hooks may
// change the tree in the middle, so the walk checks after each step that the object still exists
// and, when activating, that it is still active.
void Engine::SyncSubtree(GameObject& obj, bool active) {
  obj.syncedIn_ = flushId_;
  obj.syncedActive_ = active;
  // `active` is known as of this version; after a hook changes what is active it is asked again.
  uint64_t version = activationVersion_;
  bool current = active;
  const auto stillActive = [&] {
    if (activationVersion_ != version) {
      version = activationVersion_;
      current = obj.activeInHierarchy();
    }
    return current;
  };
  // A hook that loads a scene at once takes this object with it: stop when it is gone.
  const ObjectHandle self = obj.handle();
  // Indices are re-read at every step: hooks may add components or children.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
    if (!b) continue;
    if (active) {
      // A hook that deactivated the object has already brought the rest down.
      if (!stillActive()) return;
      ActivateBehaviour(*b, &current, version);
    } else {
      DeactivateBehaviour(*b);
      if (!ObjectTable::Resolve(self)) return;
      // Routines end when the object goes inactive. Disabling just the behaviour goes through
      // OnBehaviourEnabledChanged, which leaves them running.
      StopRoutines(*b);
    }
    if (!ObjectTable::Resolve(self)) return;
  }
  for (size_t i = 0; i < obj.transform_->children_.size(); ++i) {
    GameObject& child = obj.transform_->children_[i]->gameObject();
    if (active && !stillActive()) return;
    // When activating, a child switched off by itself stays down with its whole branch, so it is
    // skipped.
    if (child.activeSelf_ || !active) {
      const bool childActive = active && child.activeSelf_;
      // Within a flush, a child already brought to this same state is not walked again. If a
      // parent and its child were both touched, the parent's walk covers the child. Outside a
      // flush the id is 0 and every such child is walked.
      if (flushId_ == 0 || child.syncedIn_ != flushId_ || child.syncedActive_ != childActive)
        SyncSubtree(child, childActive);
    }
    if (!ObjectTable::Resolve(self)) return;
  }
}

void Engine::SendApplicationPause(bool paused) {
  // Handles are gathered before any hook runs, because a hook may create or destroy objects and
  // change the lists being read.
  std::vector<ObjectHandle> targets;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enableCalled_)
        targets.push_back(b->handle());
  for (ObjectHandle h : targets)
    if (auto* b = static_cast<Behaviour*>(ObjectTable::Resolve(h)); b && b->enableCalled_)
      Guarded(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

// ---------------------------------------------------------------- finding

std::vector<GameObject*> Engine::AllRoots() const {
  // Returns a copy in search order: loaded scenes first, kept objects last.
  std::vector<GameObject*> out;
  for (auto& s : scenes_) out.insert(out.end(), s->roots_.begin(), s->roots_.end());
  out.insert(out.end(), kept_->roots_.begin(), kept_->roots_.end());
  return out;
}

namespace {
Component* FindIn(GameObject& obj, const TypeInfo& type) {
  // An inactive object hides its whole branch from the search.
  if (!obj.activeSelf()) return nullptr;
  for (auto& c : obj.components())
    if (type.isInstance(*c)) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      // Disabled behaviours are passed over, while components that are not behaviours count
      // whenever their object is active.
      if (!b || b->enabled()) return c.get();
    }
  for (int i = 0; i < obj.transform().childCount(); ++i)
    if (Component* c = FindIn(obj.transform().GetChild(i)->gameObject(), type)) return c;
  return nullptr;
}
}  // namespace

Component* Engine::FindComponentOfType(const TypeInfo& type) const {
  for (GameObject* root : AllRoots())
    if (Component* c = FindIn(*root, type)) return c;
  return nullptr;
}

GameObject* Engine::FindByPath(std::string_view path) const {
  // For "a/b/c" the root must be named "a" and Transform::Find gets "b/c". If that fails, other
  // roots named "a" are still tried.
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* root : AllRoots()) {
    if (root->name != first) continue;
    if (slash == std::string_view::npos) return root;
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, int buildIndex, SceneBuilder builder) {
  for (auto& d : sceneDefs_)
    if (d.name == name) {
      d.buildIndex = buildIndex;
      d.builder = std::move(builder);
      return;
    }
  sceneDefs_.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool Engine::HasScene(std::string_view name) const {
  return std::any_of(sceneDefs_.begin(), sceneDefs_.end(), [&](auto& d) { return d.name == name; });
}

std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
  if (!HasScene(name)) {
    Log::Error("LoadSceneAsync: no scene named \"{}\" is registered", name);
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = std::string(name);
  // Loads are handled one at a time in queue order. The caller shares the operation and can watch
  // progress and isDone.
  pendingLoads_.push_back(op);
  return op;
}

bool Engine::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    Log::Error("LoadScene: no scene named \"{}\" is registered", name);
    return false;
  }
  if (teardowns_ > 0) {
    // From OnDisable or OnDestroy while objects are torn down: replacing the scenes now would
    // free what the teardown is walking, so it is done first thing next frame.
    Log::Warning("LoadScene(\"{}\") during a teardown: it loads at the start of the next frame",
                 name);
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::string(name);
    // Counts as fully waited: with 3 load frames this is 3, the next AdvanceSceneLoad makes it 4
    // and activates the scene at once. It goes to the front to pass loads already waiting.
    op->framesLoaded = std::max(1, config_.sceneLoadFrames);
    pendingLoads_.push_front(op);
    return true;
  }
  ActivateScene(std::string(name));
  return true;
}

void Engine::AdvanceSceneLoad() {
  if (pendingLoads_.empty()) return;
  std::shared_ptr<AsyncOperation> op = pendingLoads_.front();
  ++op->framesLoaded;
  int frames = std::max(1, config_.sceneLoadFrames);
  if (op->framesLoaded <= frames) {
    // With 3 load frames progress reads 0.3, 0.6 and 0.9, and the fourth call activates the scene
    // and sets 1.
    op->progress = 0.9f * static_cast<float>(op->framesLoaded) / static_cast<float>(frames);
    return;
  }
  // Taken off before activation, whose hooks may themselves queue loads.
  pendingLoads_.pop_front();
  ActivateScene(op->sceneName);
  op->progress = 1.0f;
  op->isDone = true;
}

// Replaces the loaded scenes: tears down old roots, tells the systems, then builds the new scene.
// The name must be registered; LoadScene and LoadSceneAsync check that first. Objects in kept_ are
// not touched.
void Engine::ActivateScene(const std::string& name) {
  auto def =
      std::find_if(sceneDefs_.begin(), sceneDefs_.end(), [&](auto& d) { return d.name == name; });
  // OnDestroy may make objects; they land in the scenes being torn down and must go with them,
  // or they would outlive their scene with nothing left to reach or destroy them.
  for (int guard = 0; guard < 64; ++guard) {
    std::vector<GameObject*> old;
    for (auto& s : scenes_) old.insert(old.end(), s->roots_.begin(), s->roots_.end());
    if (old.empty()) break;
    DestroyNow(old, {});
  }
  scenes_.clear();
  for (auto& [type, system] : systems_) system->OnSceneReplaced();
  scenes_.push_back(std::make_unique<Scene>(def->name, def->buildIndex));
  activeScene_ = scenes_.back().get();
  buildingScene_ = activeScene_;
  {
    // The scope holds back Awake and OnEnable until the builder is done, so hooks see the whole
    // scene. If the builder throws a std::exception, what it had built is still activated.
    ConstructionScope scope(*this);
    try {
      def->builder(*activeScene_);
    } catch (const std::exception& e) {
      Log::Error("building scene \"{}\" failed: {}", name, e.what());
    }
    buildingScene_ = nullptr;
  }
  Log::Info("scene \"{}\" loaded", name);
}

// ---------------------------------------------------------------- destruction

void Engine::FlushDestroyed() {
  // OnDestroy may destroy more; those go in the same frame.
  for (int guard = 0; !destroyQueue_.empty() && guard < 64; ++guard) {
    std::vector<ObjectHandle> queue;
    // Emptied before the hooks run, so anything OnDestroy destroys lands in a new round. What is
    // left after 64 rounds stays queued for the next frame.
    queue.swap(destroyQueue_);
    std::vector<GameObject*> objs;
    std::vector<Component*> comps;
    for (ObjectHandle h : queue) {
      Object* o = ObjectTable::Resolve(h);
      if (auto* go = dynamic_cast<GameObject*>(o))
        objs.push_back(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        comps.push_back(c);
    }
    DestroyNow(objs, comps);
  }
}

// Tears down in three stages: run the hooks, take the doomed behaviours off the update lists, then
// free the memory. Freeing comes last so a hook can still reach other doomed objects.
void Engine::DestroyNow(std::vector<GameObject*> roots, std::vector<Component*> components) {
  // While this is above 0, LoadScene puts its work off to the next frame.
  ++teardowns_;
  std::vector<ObjectHandle> rootHandles, compHandles;
  for (auto* r : roots) rootHandles.push_back(r->handle());
  for (auto* c : components) compHandles.push_back(c->handle());

  auto retire = [&](Behaviour& b) {
    b.destroyPending_ = true;
    DeactivateBehaviour(b);
    StopRoutines(b);
    CancelInvokes(b, {}, true);
    // A behaviour that never woke gets no OnDestroy. The flag is cleared first so the hook runs
    // once.
    if (b.awoken_) {
      b.awoken_ = false;
      Guarded(b, "OnDestroy", [&] { b.OnDestroy(); });
    }
  };

  // Hooks first, while everything is still in place.
  std::vector<GameObject*> doomed;
  // The set answers membership and the vector keeps the order. Together they let a root and its
  // own descendant both be passed in without handling the descendant twice.
  std::unordered_set<GameObject*> doomedSet;
  for (ObjectHandle h : rootHandles) {
    auto* root = static_cast<GameObject*>(ObjectTable::Resolve(h));
    if (!root || doomedSet.count(root)) continue;
    std::vector<GameObject*> subtree;
    CollectSubtree(*root, subtree);
    for (GameObject* o : subtree) {
      if (!doomedSet.insert(o).second) continue;
      doomed.push_back(o);
      o->destroyPending_ = true;
      for (size_t i = 0; i < o->components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get())) retire(*b);
    }
  }
  std::vector<Component*> doomedComps;
  for (ObjectHandle h : compHandles) {
    auto* c = static_cast<Component*>(ObjectTable::Resolve(h));
    // A component whose object is doomed has been retired with it and is freed with it.
    if (!c || doomedSet.count(&c->gameObject())) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c)) retire(*b);
    doomedComps.push_back(c);
  }

  // Off the per-frame lists before the memory goes.
  auto dying = [&](Behaviour* b) {
    return doomedSet.count(&b->gameObject()) ||
           std::find(doomedComps.begin(), doomedComps.end(), b) != doomedComps.end();
  };
  if (updateWalks_ > 0) {
    // A scene was loaded from inside an Update: the walk indexes the list, so leave holes
    // rather than shifting entries under it; the walk compacts the lists when it ends.
    for (auto& list : behaviours_)
      for (Behaviour*& b : list)
        if (b && dying(b)) {
          b = nullptr;
          behaviourHoles_ = true;
        }
  } else {
    for (auto& list : behaviours_) std::erase_if(list, dying);
  }

  for (Component* c : doomedComps) {
    auto& comps = c->gameObject_->components_;
    std::erase_if(comps, [&](auto& p) { return p.get() == c; });
  }
  for (GameObject* o : doomed) {
    // Links need cutting only at the border of the doomed set; below it, parent and child go
    // together.
    Transform* t = o->transform_;
    if (t->parent_ && !doomedSet.count(&t->parent_->gameObject())) {
      std::erase(t->parent_->children_, t);
    } else if (!t->parent_) {
      RemoveRoot(*o);
    }
  }
  std::erase_if(objects_, [&](auto& p) { return doomedSet.count(p.get()) > 0; });
  --teardowns_;
}

// ---------------------------------------------------------------- frame

void Engine::SetTimeScale(float scale) {
  // Written as a negated test so that NaN is caught as well as negative values.
  if (!(scale >= 0)) {
    Log::Warning("timeScale {} is not allowed; using 0", scale);
    scale = 0;
  }
  requestedTimeScale_ = scale;
  if (timeHolds_ == 0) timeScale_ = scale;
}

// Holds are counted. After two holds and SetTimeScale(2), the first release keeps time at 0 and
// the second sets it to 2.
void Engine::HoldGameTime() {
  ++timeHolds_;
  timeScale_ = 0;
}

void Engine::ReleaseGameTime() {
  if (timeHolds_ == 0) return;
  if (--timeHolds_ == 0) timeScale_ = requestedTimeScale_;
}

// Advances the simulated clock alone, so real-time waits see the jump but game time and frame
// deltas do not. With a configured realClock, realtimeSinceStartup does not read this value.
void Engine::PassRealTimeWithoutFrames(double seconds) {
  if (seconds > 0) simulatedRealtime_ += seconds;
}

double Engine::realtimeSinceStartup() const {
  return config_.realClock ? config_.realClock() - realStart_ : simulatedRealtime_;
}

double Engine::deltaTime() const {
  // FixedUpdate code thus gets the fixed step from the same call that gives Update the frame's
  // delta.
  return inFixedStep_ ? config_.fixedDeltaTime : deltaTime_;
}

// Advances one frame. The clocks move first so the phases below see the same time, and frameCount_
// goes up first so routines that suspended last frame may resume.
void Engine::Step(double realDelta) {
  if (!(realDelta >= 0)) realDelta = 0;
  ++frameCount_;
  unscaledDelta_ = realDelta;
  unscaledTime_ += realDelta;
  simulatedRealtime_ += realDelta;
  // Uses the scale as it stands at the start of the frame: 0.02 s at scale 0.5 gives 0.01. A
  // change made by a hook shows in the next frame.
  deltaTime_ = realDelta * timeScale_;
  time_ += deltaTime_;

  RunPhase(Phase::Input);
  MainThreadDispatcher::Drain();
  AdvanceSceneLoad();
  // Comes after the scene load so new behaviours start in the same frame. It runs again after the
  // fixed steps, so one enabled there has its Start before its first Update.
  RunPendingStarts();
  RunFixedSteps();
  RunPendingStarts();
  RunUpdates(kHookUpdate);
  RunInvokes();
  RunRoutines();
  RunPhase(Phase::Tweens);
  RunUpdates(kHookLateUpdate);
  RunPhase(Phase::EndOfFrame);
  // After the last game hooks and before Render, so render handlers do not meet objects destroyed
  // this frame.
  FlushDestroyed();
  RunPhase(Phase::Render);
}

void Engine::RunPendingStarts() {
  // The size is read again each turn: a Start that enables other behaviours has them started in
  // this same pass.
  for (size_t i = 0; i < startPending_.size(); ++i) {
    auto* b = static_cast<Behaviour*>(ObjectTable::Resolve(startPending_[i]));
    if (!b || b->started_ || !b->enableCalled_ || b->isDestroyPending()) continue;
    b->started_ = true;
    Guarded(*b, "Start", [&] { b->Start(); });
  }
  startPending_.clear();
}

void Engine::RunFixedSteps() {
  // Carries the remainder over: with a step of 0.02, a delta of 0.05 runs two steps and leaves
  // 0.01.
  fixedAccumulator_ += deltaTime_;
  const double step = config_.fixedDeltaTime;
  int steps = 0;
  while (fixedAccumulator_ + kTimeEpsilon >= step) {
    if (steps == config_.maxFixedStepsPerFrame) {
      // Too far behind: drop the backlog instead of spiralling.
      fixedAccumulator_ = 0;
      break;
    }
    inFixedStep_ = true;
    RunUpdates(kHookFixedUpdate);
    RunPhase(Phase::FixedStep);
    inFixedStep_ = false;
    fixedAccumulator_ -= step;
    ++steps;
  }
}

void Engine::RunUpdates(uint8_t hook) {
  const int list = hook == kHookUpdate ? 0 : hook == kHookLateUpdate ? 1 : 2;
  auto& v = behaviours_[list];
  const char* name = list == 0 ? "Update" : list == 1 ? "LateUpdate" : "FixedUpdate";
  // Behaviours added during the walk start next frame; the list may grow, so index it.
  const size_t n = v.size();
  ++updateWalks_;
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = v[i];
    // Null entries are holes left by DestroyNow during a walk. A behaviour also waits here until
    // its Start has run.
    if (!b || !b->started_ || !b->enableCalled_ || b->isDestroyPending()) continue;
    Guarded(*b, name, [&] {
      if (list == 0)
        b->Update();
      else if (list == 1)
        b->LateUpdate();
      else
        b->FixedUpdate();
    });
  }
  if (--updateWalks_ == 0 && behaviourHoles_) {
    behaviourHoles_ = false;
    for (auto& l : behaviours_) std::erase(l, nullptr);
  }
}

int Engine::AddPhaseHandler(Phase phase, std::function<void()> fn) {
  int id = nextPhaseHandler_++;
  phaseHandlers_.push_back({id, phase, std::move(fn)});
  return id;
}

void Engine::RemovePhaseHandler(int id) {
  std::erase_if(phaseHandlers_, [&](auto& h) { return h.id == id; });
}

void Engine::RunPhase(Phase phase) {
  // Handlers may add or remove others while running. The copy keeps the walk valid, and one added
  // now first runs the next time this phase does.
  std::vector<PhaseHandler> snapshot;
  for (auto& h : phaseHandlers_)
    if (h.phase == phase) snapshot.push_back(h);
  for (auto& h : snapshot) {
    // One removed by an earlier handler of this walk does not run: what it serves may be gone.
    if (std::none_of(phaseHandlers_.begin(), phaseHandlers_.end(),
                     [&](auto& x) { return x.id == h.id; }))
      continue;
    try {
      h.fn();
    } catch (const std::exception& e) {
      Log::Error("engine phase handler failed: {}", e.what());
    } catch (...) {
      Log::Error("engine phase handler failed");
    }
  }
}

// ---------------------------------------------------------------- routines

Coroutine Engine::StartRoutine(Behaviour& owner, Routine routine) {
  // An empty routine gives an empty Coroutine. When a start is refused below, `routine` destroys
  // its frame on return.
  if (!routine.handle()) return {};
  if (!owner.gameObject().activeInHierarchy() || owner.isDestroyPending()) {
    Log::Warning("{}: a routine cannot start on \"{}\" while it is inactive", owner.TypeName(),
                 owner.gameObject().name);
    return {};
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = owner.handle();
  e->root = routine.release();
  // Nested routines copy this pointer as they are awaited, so waits at any depth are recorded in
  // this one state.
  e->root.promise().root = &e->state;
  e->state.leaf = e->root;
  // The routine may start others and make routines_ reallocate; the entry itself stays where it
  // is.
  RoutineEntry* entry = e.get();
  routines_.push_back(std::move(e));
  ++owner.liveRoutines_;
  Coroutine c{entry->id};
  // Runs at once up to its first wait, as a player's code expects.
  entry->running = true;
  detail::Resume(entry->state);
  entry->running = false;
  if (entry->state.finished || entry->stopped) {
    // The entry is only emptied here and swept by RunRoutines, because this call may come from
    // inside its walk. The owner is looked up again as the routine may have destroyed it.
    entry->root.destroy();
    entry->root = {};
    if (auto* b = static_cast<Behaviour*>(ObjectTable::Resolve(entry->owner))) --b->liveRoutines_;
  }
  return c;
}

bool Engine::Resumable(const RoutineEntry& e, uint64_t frame, double time, double realtime) {
  const RoutineState& s = e.state;
  // Holds each wait to the next frame at the earliest, even WaitForSeconds(0).
  if (frame <= s.suspendedFrame) return false;
  switch (s.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::GameTime:
      return time + kTimeEpsilon >= s.until;
    case WaitKind::RealTime:
      return realtime + kTimeEpsilon >= s.until;
  }
  return false;
}

void Engine::RunRoutines() {
  // Routines started during the walk have already run to their first wait, so they are left for
  // the next frame.
  const size_t n = routines_.size();
  const double rt = realtimeSinceStartup();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (!e->root) continue;
    auto* owner = static_cast<Behaviour*>(ObjectTable::Resolve(e->owner));
    if (!owner) {
      e->root.destroy();
      e->root = {};
      continue;
    }
    if (!Resumable(*e, frameCount_, time_, rt)) continue;
    e->running = true;
    detail::Resume(e->state);
    e->running = false;
    if (e->state.finished || e->stopped) {
      e->root.destroy();
      e->root = {};
      if (auto* b = static_cast<Behaviour*>(ObjectTable::Resolve(e->owner))) --b->liveRoutines_;
    }
  }
  // The one place where entries leave the list, after the walk, so indices stay valid while
  // routines start and stop each other.
  std::erase_if(routines_, [](auto& e) { return !e->root; });
}

// Stops a routine of this owner; a Coroutine belonging to another behaviour has no effect. A
// routine may stop itself, in which case its frame is destroyed after it next suspends or ends.
void Engine::StopRoutine(Behaviour& owner, Coroutine c) {
  for (auto& e : routines_)
    if (e->id == c.id && e->owner == owner.handle() && e->root && !e->stopped) {
      e->stopped = true;
      if (!e->running) {
        e->root.destroy();
        e->root = {};
        --owner.liveRoutines_;
      }
    }
}

void Engine::StopRoutines(const Behaviour& owner) {
  // Most callers own no routine, and the count spares them a walk of the list.
  if (owner.liveRoutines_ == 0) return;
  auto& b = const_cast<Behaviour&>(owner);
  for (auto& e : routines_)
    if (e->owner == owner.handle() && e->root && !e->stopped) {
      e->stopped = true;
      if (!e->running) {
        e->root.destroy();
        e->root = {};
        --b.liveRoutines_;
      }
    }
}

size_t Engine::runningRoutineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](auto& e) { return e->root && !e->stopped; }));
}

// ---------------------------------------------------------------- delayed calls

void Engine::AddInvoke(Behaviour& owner, std::string key, double delay, double period,
                       std::function<void()> fn) {
  // A period of -1 is the quiet way to ask for a single call; 0 and other negative values also run
  // once but log a warning.
  if (period == 0 || (period < 0 && period != -1)) {
    Log::Warning("{}.InvokeRepeating(\"{}\"): period {} is not above 0; it runs once",
                 owner.TypeName(), key, period);
    period = -1;
  }
  auto e = std::make_unique<InvokeEntry>();
  e->owner = owner.handle();
  e->key = std::move(key);
  // A negative delay counts as 0. A zero-delay call added in Update runs in the same frame, since
  // RunInvokes follows; one added from an invoked call waits for the next frame.
  e->due = time_ + std::max(0.0, delay);
  e->period = period;
  e->fn = std::move(fn);
  invokes_.push_back(std::move(e));
}

void Engine::CancelInvokes(const Behaviour& owner, std::string_view key, bool all) {
  // Entries are only marked, because this may be called from a function RunInvokes is running; it
  // erases them after its walk.
  for (auto& e : invokes_)
    if (e->owner == owner.handle() && (all || e->key == key)) e->cancelled = true;
}

bool Engine::IsInvoking(const Behaviour& owner, std::string_view key) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& e) {
    return !e->cancelled && e->owner == owner.handle() && e->key == key;
  });
}

// Runs the calls that are due. The owner has to exist but need not be active or enabled, so
// delayed calls go on while it is switched off.
void Engine::RunInvokes() {
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->cancelled) continue;
    auto* owner = static_cast<Behaviour*>(ObjectTable::Resolve(e->owner));
    if (!owner) {
      e->cancelled = true;
      continue;
    }
    if (time_ + kTimeEpsilon < e->due) continue;
    // Rescheduling comes before the call, so the function can cancel its own repetition and a
    // single call no longer counts as invoking. With due 1.0, period 0.5 and time 2.2, it runs
    // once and is next due at 2.5.
    if (e->period > 0) {
      // Missed periods are not caught up: one call, then the next due time after now.
      while (e->due <= time_ + kTimeEpsilon) e->due += e->period;
    } else {
      e->cancelled = true;
    }
    auto fn = e->fn;  // the call may add invokes and move the list
    Guarded(*owner, "Invoke", fn);
  }
  std::erase_if(invokes_, [](auto& e) { return e->cancelled; });
}

}  // namespace engine
