#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace tween {

using engine::Log;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Shared by every engine, so an id kept from an engine that is gone never names a new tween.
uint64_t g_nextId = 1;

// Frame times are sums of float-ish steps; a tween due within this lands now, not a frame late.
constexpr double kTimeEpsilon = 1e-6;

bool IsFinite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// q and -q are the same pose; keeping w >= 0 lets a full turn read back as the identity.
Quaternion Canonical(Quaternion q) {
  return q.w < 0 ? Quaternion{-q.x, -q.y, -q.z, -q.w} : q;
}

}  // namespace

TweenSystem::TweenSystem(engine::Engine& engine) : engine_(engine) {
  phaseHandler_ = engine_.AddPhaseHandler(engine::Phase::Tweens, [this] { Step(); });
}

TweenSystem::~TweenSystem() {
  engine_.RemovePhaseHandler(phaseHandler_);
}

uint64_t TweenSystem::Start(Kind kind, Transform* target, Vector3 to, float seconds,
                            std::string_view what) {
  if (!target) {
    Log::Error("{}: the target is null; no tween made", what);
    return 0;
  }
  const std::string& name = target->gameObject().name;
  if (!IsFinite(to)) {
    Log::Error("{} on \"{}\": the end value ({}, {}, {}) is not a finite vector; no tween made",
               what, name, to.x, to.y, to.z);
    return 0;
  }
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warning("{} on \"{}\": duration {} s is not a finite, non-negative time; using 0", what,
                 name, seconds);
    seconds = 0;
  }
  Entry e;
  e.id = g_nextId++;
  e.kind = kind;
  e.target = target;
  e.to = to;
  e.duration = seconds;
  e.madeInFrame = engine_.frameCount();
  entries_.push_back(std::move(e));
  return entries_.back().id;
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
  if (id == 0) return nullptr;
  // The tween a fluent call refers to is nearly always the newest one.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->id == id) return it->done ? nullptr : &*it;
  return nullptr;
}

const TweenSystem::Entry* TweenSystem::Find(uint64_t id) const {
  return const_cast<TweenSystem*>(this)->Find(id);
}

bool TweenSystem::SetEase(uint64_t id, Ease ease) {
  Entry* e = Find(id);
  if (!e) return false;
  if (!IsKnown(ease)) {
    Log::Error("tween {}: ease {} is not a known ease; keeping {}", id, static_cast<int>(ease),
               NameOf(e->ease));
    return true;
  }
  e->ease = ease;
  return true;
}

bool TweenSystem::SetDelay(uint64_t id, float seconds) {
  Entry* e = Find(id);
  if (!e) return false;
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    Log::Warning("tween {}: delay {} s is not a finite, non-negative time; using 0", id, seconds);
    seconds = 0;
  }
  e->delay = seconds;
  return true;
}

bool TweenSystem::SetUnscaledTime(uint64_t id, bool unscaled) {
  Entry* e = Find(id);
  if (!e) return false;
  e->unscaled = unscaled;
  return true;
}

bool TweenSystem::SetOnComplete(uint64_t id, std::function<void()> fn) {
  Entry* e = Find(id);
  if (!e) return false;
  e->onComplete = std::move(fn);
  return true;
}

void TweenSystem::Remove(Entry& e) {
  if (walking_) {
    e.done = true;
    e.onComplete = nullptr;
    return;
  }
  const uint64_t id = e.id;
  std::erase_if(entries_, [id](const Entry& x) { return x.id == id; });
}

bool TweenSystem::Cancel(uint64_t id) {
  Entry* e = Find(id);
  if (!e) return false;
  Remove(*e);
  return true;
}

int TweenSystem::Cancel(const engine::GameObject& target) {
  const engine::ObjectHandle h = target.transform().handle();
  int n = 0;
  for (Entry& e : entries_) {
    if (e.done || e.target.handle() != h) continue;
    e.done = true;
    e.onComplete = nullptr;
    ++n;
  }
  if (!walking_) std::erase_if(entries_, [](const Entry& x) { return x.done; });
  return n;
}

bool TweenSystem::IsTweening(uint64_t id) const {
  return Find(id) != nullptr;
}

bool TweenSystem::IsTweening(const engine::GameObject& target) const {
  const engine::ObjectHandle h = target.transform().handle();
  return std::any_of(entries_.begin(), entries_.end(),
                     [h](const Entry& e) { return !e.done && e.target.handle() == h; });
}

size_t TweenSystem::runningCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.done; }));
}

void TweenSystem::Begin(Entry& e, Transform& t) {
  switch (e.kind) {
    case Kind::Move:
      e.from = t.position();
      break;
    case Kind::MoveLocal:
      e.from = t.localPosition();
      break;
    case Kind::Scale:
      e.from = t.localScale();
      break;
    case Kind::RotateFullTurn:
      e.from = t.localEulerAngles();
      break;
    case Kind::RotateShortest: {
      e.fromRotation = t.localRotation();
      // The turn as an angle about one axis, the short way: eased shares of it (even past 1,
      // for the overshooting curves) give the poses in between.
      Quaternion rel = Canonical((e.fromRotation.Inverse() * Quaternion::Euler(e.to)).Normalized());
      const float s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
      e.turnDegrees = 2.0f * std::atan2(s, rel.w) * engine::kRad2Deg;
      e.turnAxis = s > 1e-7f ? Vector3{rel.x / s, rel.y / s, rel.z / s} : Vector3::right();
      break;
    }
  }
  e.begun = true;
}

void TweenSystem::Apply(const Entry& e, Transform& t, float k) {
  switch (e.kind) {
    case Kind::Move:
      t.SetPosition(Vector3::Lerp(e.from, e.to, k));
      break;
    case Kind::MoveLocal:
      t.SetLocalPosition(Vector3::Lerp(e.from, e.to, k));
      break;
    case Kind::Scale:
      t.SetLocalScale(Vector3::Lerp(e.from, e.to, k));
      break;
    case Kind::RotateFullTurn:
      t.SetLocalRotation(Canonical(Quaternion::Euler(Vector3::Lerp(e.from, e.to, k))));
      break;
    case Kind::RotateShortest:
      t.SetLocalRotation(
          Canonical(e.fromRotation * Quaternion::AngleAxis(e.turnDegrees * k, e.turnAxis)));
      break;
  }
}

void TweenSystem::ApplyEnd(const Entry& e, Transform& t) {
  // The end value itself, not the curve's value at 1, so that it is met exactly.
  switch (e.kind) {
    case Kind::Move:
      t.SetPosition(e.to);
      break;
    case Kind::MoveLocal:
      t.SetLocalPosition(e.to);
      break;
    case Kind::Scale:
      t.SetLocalScale(e.to);
      break;
    case Kind::RotateFullTurn:
    case Kind::RotateShortest:
      t.SetLocalRotation(Canonical(Quaternion::Euler(e.to)));
      break;
  }
}

void TweenSystem::Step() {
  if (walking_) return;
  const double scaled = engine_.deltaTime();
  const double unscaled = engine_.unscaledDeltaTime();
  const uint64_t frame = engine_.frameCount();
  walking_ = true;
  // Tweens made by callbacks during the walk are not stepped before the next frame.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.done) continue;
    Transform* t = e.target.get();
    if (!t || t->isDestroyPending()) {
      e.done = true;
      e.onComplete = nullptr;
      continue;
    }
    // The frame it was made in had already run its time by then.
    if (e.madeInFrame != frame) e.elapsed += e.unscaled ? unscaled : scaled;
    // The start value is read here, not when the tween is made, so that a delayed tween goes
    // on from wherever its target is by the end of the delay.
    if (!e.begun) {
      if (e.elapsed + kTimeEpsilon < e.delay) continue;
      Begin(e, *t);
    }
    const double run = e.elapsed - e.delay;
    if (run + kTimeEpsilon < e.duration) {
      Apply(e, *t, Evaluate(e.ease, static_cast<float>(run / e.duration)));
      continue;
    }
    ApplyEnd(e, *t);
    e.done = true;
    // The callback may grow the list and move e; it owns its function from here.
    std::function<void()> fn = std::move(e.onComplete);
    e.onComplete = nullptr;
    if (!fn) continue;
    const uint64_t id = e.id;
    std::string name = t->gameObject().name;
    try {
      fn();
    } catch (const std::exception& ex) {
      Log::Error("tween {} on \"{}\": the completion callback failed: {}", id, name, ex.what());
    } catch (...) {
      Log::Error("tween {} on \"{}\": the completion callback failed", id, name);
    }
  }
  walking_ = false;
  std::erase_if(entries_, [](const Entry& x) { return x.done; });
}

}  // namespace tween
