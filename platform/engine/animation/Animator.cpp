/*
 * Plays a controller's layered state machines on the transforms below an object. SetController
 * copies parameters and layer states, and Bind, run lazily by the first Advance, resolves track
 * paths to parts and records their rest pose. Each Advance first runs transitions and clocks for
 * all layers, then builds one pose from the rest pose upwards through the layers, and finally
 * writes it to the parts. Game code steers this through the parameters, Play and the layer
 * weights. The scratch_ poses are shared by the sampling methods, each slot having one fixed use.
 */
#include "platform/engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/animation/AnimationSystem.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"

namespace engine {

namespace {
using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

const char* KindName(Type t) {
  switch (t) {
    case Type::Float:
      return "float";
    case Type::Int:
      return "int";
    case Type::Bool:
      return "bool";
    case Type::Trigger:
      return "trigger";
  }
  return "?";
}

// Exact comparison is enough here: q and -q are the same rotation but count as different, which
// costs one extra write.
bool Same(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}  // namespace

// ---------------------------------------------------------------- set-up

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Later code indexes states and looks up parameters and clips without checks, so a controller
  // with a reported problem is turned away. The previous controller then stays in use, with its
  // state untouched.
  if (controller) {
    std::string problem = controller->Validate();
    if (!problem.empty()) {
      Log::Error("Animator on \"{}\": {}; the controller is not used", gameObject().name, problem);
      return;
    }
  }
  controller_ = std::move(controller);
  values_.clear();
  layers_.clear();
  // Warnings are given once per key, so a new controller starts with a clean set and can report
  // its own problems.
  warned_.clear();
  bound_ = false;
  if (!controller_) return;
  for (const auto& p : controller_->parameters)
    values_[p.name] = {p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
  for (size_t l = 0; l < controller_->layers.size(); ++l) {
    const auto& def = controller_->layers[l];
    LayerState s;
    // The base layer has full weight whatever its default says, since there is nothing beneath it
    // to blend with.
    s.weight = l == 0 ? 1.0f : Clamp01(def.defaultWeight);
    s.state = def.defaultState.empty() ? 0 : StateIndex(static_cast<int>(l), def.defaultState);
    layers_.push_back(s);
  }
}

void Animator::Rebind() {
  // Parameters, current states and times are kept; only the links to the parts are made again. The
  // rest pose is taken from where the parts are at that moment, even in the middle of a clip.
  bound_ = false;
  if (controller_) Bind();
}

void Animator::Bind() {
  bound_ = true;
  parts_.clear();
  clips_.clear();
  stateClips_.clear();
  // Tracks with the same path share one part across all clips, so the clips blend on the same pose
  // index.
  std::map<std::string, int, std::less<>> byPath;
  for (const AnimationClip& clip : controller_->clips) {
    BoundClip& bc = clips_.emplace_back();
    // Points into the controller's own clip list, which stays alive because controller_ shares
    // ownership. The same holds for the position keys below.
    bc.clip = &clip;
    for (const AnimationClip::Track& track : clip.tracks) {
      auto it = byPath.find(track.path);
      int index;
      if (it != byPath.end()) {
        index = it->second;
      } else {
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        // Only this track is dropped; the rest of the clip still plays.
        if (!t) {
          Warn("part:" + track.path,
               fmt::format("Animator on \"{}\": clip \"{}\" moves \"{}\", which is not below it",
                           gameObject().name, clip.name, track.path));
          continue;
        }
        index = static_cast<int>(parts_.size());
        byPath[track.path] = index;
        parts_.push_back({t, t->localRotation(), t->localPosition()});
      }
      BoundTrack& bt = bc.tracks.emplace_back();
      bt.part = index;
      // Euler angles are converted once here, so sampling each frame needs only a search and a
      // slerp.
      for (const AnimationClip::Key& k : track.rotation) {
        bt.rotationTimes.push_back(k.time);
        bt.rotations.push_back(Quaternion::Euler(k.value));
      }
      if (!track.position.empty()) bt.positions = &track.position;
      // The flags gather over all clips. A part that no clip rotates or moves is never written in
      // that respect, which leaves it free for other code.
      parts_[static_cast<size_t>(index)].rotates |= !track.rotation.empty();
      parts_[static_cast<size_t>(index)].moves |= !track.position.empty();
    }
  }
  for (const auto& layer : controller_->layers) {
    auto& states = stateClips_.emplace_back();
    for (const auto& st : layer.states) {
      auto& list = states.emplace_back();
      // The distance from the start of the clip array is the index, and clips_ was filled in the
      // same order.
      auto clipIndex = [&](const std::string& name) {
        return static_cast<int>(controller_->FindClip(name) - controller_->clips.data());
      };
      // A plain state gets one entry. A blend state gets one for each threshold in the same order,
      // so the indices from Bracket apply to both.
      if (st.blend.empty()) list.push_back(clipIndex(st.clip));
      for (const auto& m : st.blend) list.push_back(clipIndex(m.clip));
    }
  }
  rest_.rotation.clear();
  rest_.position.clear();
  for (const Part& p : parts_) {
    rest_.rotation.push_back(p.restRotation);
    rest_.position.push_back(p.restPosition);
  }
  // Gives every scratch pose one slot for each part, since sampling writes by part index without
  // growing the vectors.
  for (Pose& p : scratch_) p = rest_;
}

void Animator::Warn(const std::string& key, std::string_view line) const {
  // The key names the subject rather than the call, so SetLayerWeight and Play with the same bad
  // layer index produce one line between them.
  if (warned_.insert(key).second) Log::Warning(line);
}

// ---------------------------------------------------------------- parameters

Animator::Value* Animator::Find(const std::string& name, Type type, const char* call) {
  // Gives null after a warning when there is no controller, no such name or another type. The
  // setters then do nothing and the getters return false or zero.
  if (!controller_) {
    Warn("no-controller", fmt::format("Animator on \"{}\": {}(\"{}\") with no controller",
                                      gameObject().name, call, name));
    return nullptr;
  }
  auto it = values_.find(name);
  if (it == values_.end()) {
    Warn("param:" + name,
         fmt::format("Animator on \"{}\": {}(\"{}\"): there is no parameter \"{}\"",
                     gameObject().name, call, name, name));
    return nullptr;
  }
  if (it->second.type != type) {
    Warn("type:" + name,
         fmt::format("Animator on \"{}\": {}(\"{}\"): the parameter is a {}, not a {}",
                     gameObject().name, call, name, KindName(it->second.type), KindName(type)));
    return nullptr;
  }
  return &it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (Value* v = Find(name, Type::Bool, "SetBool")) v->b = value;
}
bool Animator::GetBool(const std::string& name) {
  Value* v = Find(name, Type::Bool, "GetBool");
  return v && v->b;
}
void Animator::SetFloat(const std::string& name, float value) {
  Value* v = Find(name, Type::Float, "SetFloat");
  if (!v) return;
  // A NaN would slip past both range checks in Bracket and come out as a NaN blend weight,
  // spoiling the whole pose.
  if (!std::isfinite(value)) {
    Warn("nan:" + name,
         fmt::format("Animator on \"{}\": SetFloat(\"{}\", {}): not a finite number; ignored",
                     gameObject().name, name, value));
    return;
  }
  v->f = value;
}
float Animator::GetFloat(const std::string& name) {
  Value* v = Find(name, Type::Float, "GetFloat");
  return v ? v->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Value* v = Find(name, Type::Int, "SetInteger")) v->i = value;
}
int Animator::GetInteger(const std::string& name) {
  Value* v = Find(name, Type::Int, "GetInteger");
  return v ? v->i : 0;
}
void Animator::SetTrigger(const std::string& name) {
  // A trigger uses the bool slot and stays set until a transition that names it is taken or
  // ResetTrigger clears it.
  if (Value* v = Find(name, Type::Trigger, "SetTrigger")) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Value* v = Find(name, Type::Trigger, "ResetTrigger")) v->b = false;
}

// ---------------------------------------------------------------- layers and states

int Animator::GetLayerIndex(const std::string& name) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->layers.size(); ++i)
    if (controller_->layers[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string Animator::GetLayerName(int index) const {
  if (index < 0 || index >= layerCount()) return {};
  return controller_->layers[static_cast<size_t>(index)].name;
}

void Animator::SetLayerWeight(int index, float weight) {
  if (index < 0 || index >= layerCount()) {
    Warn(fmt::format("layer:{}", index),
         fmt::format("Animator on \"{}\": SetLayerWeight({}, {}): there is no layer {} "
                     "(it has {})",
                     gameObject().name, index, weight, index, layerCount()));
    return;
  }
  if (!std::isfinite(weight)) {
    Warn(fmt::format("weight:{}", index),
         fmt::format("Animator on \"{}\": SetLayerWeight({}, {}): not a finite number; "
                     "ignored",
                     gameObject().name, index, weight));
    return;
  }
  // A request for layer 0 is accepted but has no effect; the base layer stays at 1.
  if (index > 0) layers_[static_cast<size_t>(index)].weight = Clamp01(weight);
}

float Animator::GetLayerWeight(int index) const {
  if (index < 0 || index >= layerCount()) {
    Warn(fmt::format("layer:{}", index),
         fmt::format("Animator on \"{}\": GetLayerWeight({}): there is no layer {} (it "
                     "has {})",
                     gameObject().name, index, index, layerCount()));
    return 0;
  }
  return layers_[static_cast<size_t>(index)].weight;
}

int Animator::StateIndex(int layer, std::string_view name) const {
  const auto& states = controller_->layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string Animator::GetCurrentStateName(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return controller_->layers[static_cast<size_t>(layer)]
      .states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)]
      .name;
}

bool Animator::IsInTransition(int layer) const {
  // A previous state is kept only while it fades out, so its index doubles as the transition flag.
  return layer >= 0 && layer < layerCount() && layers_[static_cast<size_t>(layer)].previous >= 0;
}

float Animator::GetNormalizedTime(int layer) const {
  // The time counts whole passes and is not wrapped: 2.25 is a quarter into the third pass of a
  // looping state.
  return layer >= 0 && layer < layerCount() ? layers_[static_cast<size_t>(layer)].time : 0.0f;
}

void Animator::Play(const std::string& state, int layer) {
  if (layer < 0 || layer >= layerCount()) {
    Warn(fmt::format("layer:{}", layer),
         fmt::format("Animator on \"{}\": Play(\"{}\", {}): there is no layer {}",
                     gameObject().name, state, layer, layer));
    return;
  }
  int s = StateIndex(layer, state);
  if (s < 0) {
    Warn("state:" + state,
         fmt::format("Animator on \"{}\": Play(\"{}\"): layer \"{}\" has no such state",
                     gameObject().name, state, GetLayerName(layer)));
    return;
  }
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  // Cuts straight to the state, restarting it if it is already current and dropping any fade. The
  // next Advance checks transitions before it poses, so one whose conditions hold can leave this
  // state before it is seen.
  ls.state = s;
  ls.time = 0;
  ls.previous = -1;
}

// ---------------------------------------------------------------- playing

void Animator::Bracket(int layer, int state, size_t* lo, size_t* hi, float* between) const {
  const auto& st =
      controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  *lo = *hi = 0;
  *between = 0;
  // A plain state keeps lo = hi = 0, which is its single clip.
  if (st.blend.empty()) return;
  const float v = values_.find(st.blendParameter)->second.f;
  const auto& b = st.blend;
  if (v >= b.back().threshold) *lo = *hi = b.size() - 1;
  // At or below the first threshold the first clip plays alone, at or above the last the last one
  // does.
  if (v <= b.front().threshold || v >= b.back().threshold) return;
  // The value now lies strictly inside the range, so the search stops in time and the divisor is
  // above zero. With thresholds 0, 0.5 and 1, a value of 0.8 gives lo = 1, hi = 2 and between =
  // 0.6.
  size_t k = 0;
  while (v > b[k + 1].threshold) ++k;
  *lo = k;
  *hi = k + 1;
  *between = (v - b[k].threshold) / (b[k + 1].threshold - b[k].threshold);
}

float Animator::StateLength(int layer, int state) const {
  const auto& clips = stateClips_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  size_t lo, hi;
  float f;
  Bracket(layer, state, &lo, &hi, &f);
  // Blended clips share one normalized time, so their lengths blend too: 1.0 s and 0.6 s at weight
  // 0.5 make a cycle of 0.8 s, and the clips stay in step.
  return Lerp(clips_[static_cast<size_t>(clips[lo])].clip->length,
              clips_[static_cast<size_t>(clips[hi])].clip->length, f);
}

bool Animator::Holds(const AnimatorController::Condition& c) const {
  const Value& v = values_.find(c.parameter)->second;
  // Integers are compared as floats against the threshold, and the equality modes are exact.
  const float x = v.type == Type::Int ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case Mode::If:
      return v.b;
    case Mode::IfNot:
      return !v.b;
    case Mode::Greater:
      return x > c.threshold;
    case Mode::Less:
      return x < c.threshold;
    case Mode::Equals:
      return x == c.threshold;
    case Mode::NotEqual:
      return x != c.threshold;
  }
  return false;
}

void Animator::RunTransitions(int layer) {
  LayerState& ls = layers_[static_cast<size_t>(layer)];
  const auto& def = controller_->layers[static_cast<size_t>(layer)];
  const std::string& current = def.states[static_cast<size_t>(ls.state)].name;
  // List order is priority: the first transition that passes is taken, and at most one is taken
  // per call.
  for (const auto& t : def.transitions) {
    if (!t.from.empty() && t.from != current) continue;
    // An empty from means any state. Without this test such a transition would restart its target
    // every frame while its conditions held.
    if (t.from.empty() && t.to == current) continue;
    // A negative exit time means no waiting. The clock is not wrapped, so an exit time of 0.9
    // stays satisfied after the first pass.
    if (t.exitTime >= 0 && ls.time < t.exitTime) continue;
    if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                     [&](const auto& c) { return Holds(c); }))
      continue;
    // Only the taken transition uses up its triggers. Layers run in order, so a trigger spent on
    // one layer is already gone for the next.
    for (const auto& c : t.conditions) {
      Value& v = values_.find(c.parameter)->second;
      if (v.type == Type::Trigger) v.b = false;
    }
    // Just one outgoing state is remembered. A transition taken during a fade replaces it with the
    // state that was fading in, and a duration of zero makes a plain cut.
    ls.previous = t.duration > 0 ? ls.state : -1;
    ls.previousTime = ls.time;
    ls.state = StateIndex(layer, t.to);
    ls.time = 0;
    ls.fade = 0;
    ls.fadeDuration = t.duration;
    return;
  }
}

void Animator::SampleClip(int clip, float normalizedTime, Pose& pose) const {
  const BoundClip& bc = clips_[static_cast<size_t>(clip)];
  const AnimationClip& c = *bc.clip;
  // In a looping clip of 2 s, a normalized time of 1.25 wraps to 0.25 and samples at 0.5 s; a clip
  // that does not loop holds its end.
  float t =
      c.loop ? Repeat(normalizedTime, 1.0f) * c.length : std::min(normalizedTime, 1.0f) * c.length;
  for (const BoundTrack& tr : bc.tracks) {
    const size_t part = static_cast<size_t>(tr.part);
    const auto& times = tr.rotationTimes;
    // A track without rotation keys leaves the pose as it came in, so the caller's base shows
    // through.
    if (!times.empty()) {
      if (t <= times.front()) {
        pose.rotation[part] = tr.rotations.front();
      } else if (t >= times.back()) {
        pose.rotation[part] = tr.rotations.back();
      } else {
        // The range checks above guarantee a key on each side of t, so hi - 1 is valid.
        size_t hi =
            static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        float span = times[hi] - times[hi - 1];
        float f = span > 0 ? (t - times[hi - 1]) / span : 1.0f;
        pose.rotation[part] = Quaternion::Slerp(tr.rotations[hi - 1], tr.rotations[hi], f);
      }
    }
    if (tr.positions) pose.position[part] = AnimationClip::Sample(*tr.positions, t);
  }
}

void Animator::SampleState(int layer, int state, float normalizedTime, Pose& pose) const {
  const auto& clips = stateClips_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  size_t lo, hi;
  float f;
  Bracket(layer, state, &lo, &hi, &f);
  if (lo == hi) {
    SampleClip(clips[lo], normalizedTime, pose);
    return;
  }
  // This slot belongs to this method, because Advance holds the other three while it calls here.
  // It is copied before either clip is sampled, so a part keyed by only one clip blends against
  // the base.
  Pose& other = scratch_[3];
  other = pose;
  SampleClip(clips[lo], normalizedTime, pose);
  SampleClip(clips[hi], normalizedTime, other);
  BlendInto(pose, other, f);
}

void Animator::BlendInto(Pose& target, const Pose& source, float weight) const {
  // Weight 0 keeps the target and 1 gives the source; both poses must have a slot for every part.
  for (size_t i = 0; i < parts_.size(); ++i) {
    target.rotation[i] = Quaternion::Slerp(target.rotation[i], source.rotation[i], weight);
    target.position[i] = Vector3::Lerp(target.position[i], source.position[i], weight);
  }
}

void Animator::Advance(float dt) {
  if (!controller_) return;
  // Binding waits until now, so children added after SetController are still found.
  if (!bound_) Bind();
  dt *= speed;
  // Written as a negation so that NaN ends up at zero along with negative steps; time never runs
  // backwards.
  if (!(dt >= 0)) dt = 0;
  for (int l = 0; l < layerCount(); ++l) {
    // Transitions come before the clock, so a newly entered state already moves on by this frame's
    // step.
    RunTransitions(l);
    LayerState& ls = layers_[static_cast<size_t>(l)];
    const auto& states = controller_->layers[static_cast<size_t>(l)].states;
    // Time is counted in passes: 0.02 s at speed 1 in a state of 0.8 s adds 0.025.
    ls.time += dt * states[static_cast<size_t>(ls.state)].speed / StateLength(l, ls.state);
    if (ls.previous >= 0) {
      ls.previousTime +=
          dt * states[static_cast<size_t>(ls.previous)].speed / StateLength(l, ls.previous);
      // The fade runs in seconds scaled by the animator's speed, but not by the speed of either
      // state.
      ls.fade += dt;
      if (ls.fade >= ls.fadeDuration) ls.previous = -1;
    }
  }

  Pose& pose = scratch_[0];
  // Starting from rest each frame keeps additive offsets from piling up and returns parts that no
  // current clip moves to their rest place.
  pose = rest_;
  for (int l = 0; l < layerCount(); ++l) {
    const LayerState& ls = layers_[static_cast<size_t>(l)];
    const float w = l == 0 ? 1.0f : ls.weight;
    // A layer without weight is not sampled, but its states and clocks have already moved on
    // above.
    if (w <= 0) continue;
    const bool additive = controller_->layers[static_cast<size_t>(l)].blending ==
                          AnimatorController::Blending::Additive;
    // An overriding layer starts from the pose so far, so parts it does not key pass through. An
    // additive one starts from rest, so those parts come out with no difference to add.
    const Pose& base = additive ? rest_ : pose;
    Pose& layerPose = scratch_[1];
    layerPose = base;
    SampleState(l, ls.state, ls.time, layerPose);
    if (ls.previous >= 0 && ls.fadeDuration > 0) {
      Pose& fading = scratch_[2];
      fading = base;
      SampleState(l, ls.previous, ls.previousTime, fading);
      // The blend goes from the outgoing pose to the new one: 0.1 s into a fade of 0.4 s, the new
      // state has a share of 0.25.
      BlendInto(fading, layerPose, Clamp01(ls.fade / ls.fadeDuration));
      layerPose = fading;
    }
    if (!additive) {
      BlendInto(pose, layerPose, w);
      continue;
    }
    for (size_t i = 0; i < parts_.size(); ++i) {
      // The turn away from rest, expressed in the part's own frame, which is why it is multiplied
      // on the right below. Normalizing keeps rounding errors from building up over several
      // layers.
      Quaternion turn = rest_.rotation[i].Inverse() * layerPose.rotation[i];
      pose.rotation[i] =
          (pose.rotation[i] * Quaternion::Slerp(Quaternion::identity(), turn, w)).Normalized();
      // With rest at height 1, the layer at 1.2 and weight 0.5, the part is raised by 0.1 above
      // what the lower layers gave.
      pose.position[i] += (layerPose.position[i] - rest_.position[i]) * w;
    }
  }

  for (size_t i = 0; i < parts_.size(); ++i) {
    Transform* t = parts_[i].transform.get();
    // A part that no longer has its transform is skipped, and its slot stays so that the other
    // indices remain valid.
    if (!t) continue;
    // Writing only real changes keeps still parts from looking moved to whoever mirrors them.
    if (parts_[i].rotates && !Same(t->localRotation(), pose.rotation[i].Normalized()))
      t->SetLocalRotation(pose.rotation[i]);
    if (parts_[i].moves && !(t->localPosition() == pose.position[i]))
      t->SetLocalPosition(pose.position[i]);
  }
}

// ---------------------------------------------------------------- engine

void Animator::OnEnable() {
  Engine::Current().System<AnimationSystem>().Register(this);
}

void Animator::OnDisable() {
  // The system holds plain pointers, so a disabled animator must leave its list. FindSystem can
  // come back empty, and then there is nothing to leave.
  if (auto* s = Engine::Current().FindSystem<AnimationSystem>()) s->Unregister(this);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Getter("enabled", [](const Animator& a) { return a.enabled(); });
  t.Field("speed", &Animator::speed);
  t.Getter("state", [](const Animator& a) { return a.GetCurrentStateName(0); });
  t.Getter("inTransition", [](const Animator& a) { return a.IsInTransition(0); });
  // Lists the parameters on one line, such as "Forward=0.5 OnGround=true"; a trigger shows whether
  // it is still waiting.
  t.Getter("parameters", [](const Animator& a) {
    std::string out;
    for (const auto& [name, v] : a.values_) {
      if (!out.empty()) out += ' ';
      switch (v.type) {
        case Type::Float:
          out += fmt::format("{}={}", name, v.f);
          break;
        case Type::Int:
          out += fmt::format("{}={}", name, v.i);
          break;
        case Type::Bool:
        case Type::Trigger:
          out += fmt::format("{}={}", name, v.b);
          break;
      }
    }
    return out;
  });
  t.Getter("layerWeights", [](const Animator& a) {
    std::string out;
    for (int i = 0; i < a.layerCount(); ++i)
      out += fmt::format("{}{}={}", i ? " " : "", a.GetLayerName(i),
                         i == 0 ? 1.0f : a.layers_[static_cast<size_t>(i)].weight);
    return out;
  });
  // These bind the same methods that game code calls, so bad names, types and layers give the same
  // warnings.
  t.Op("SetBool", &Animator::SetBool);
  t.Op("GetBool", &Animator::GetBool);
  t.Op("SetFloat", &Animator::SetFloat);
  t.Op("GetFloat", &Animator::GetFloat);
  t.Op("SetInteger", &Animator::SetInteger);
  t.Op("GetInteger", &Animator::GetInteger);
  t.Op("SetTrigger", &Animator::SetTrigger);
  t.Op("ResetTrigger", &Animator::ResetTrigger);
  t.Op("SetLayerWeight", &Animator::SetLayerWeight);
  t.Op("Play", &Animator::Play);
}

}  // namespace engine
