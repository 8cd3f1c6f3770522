/*
 * Converts an AnimatorController to JSON and back, and checks that its names, times and references
 * fit together. Writing goes through the library's generated conversions; FromJson instead walks
 * the document with its own readers, so that an error carries the JSON pointer of the value that
 * caused it. Loading runs in a fixed order: a depth check, then the readers, which throw Bad at
 * the first wrong value, then Validate, which looks at what single values cannot show, such as a
 * state naming a clip that is not there. The caller gets either a whole controller that passed all
 * three or nothing but one message.
 */
#include "platform/engine/animation/AnimatorController.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- JSON shapes

void to_json(nlohmann::json& j, const Vector3& v) {
  j = nlohmann::json::array({v.x, v.y, v.z});
}
void from_json(const nlohmann::json& j, Vector3& v) {
  // The size is tested before the elements because indexing a const JSON array past its end is
  // undefined.
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw std::runtime_error(
        fmt::format("a vector must be three numbers, not {}", Excerpt(j.dump(), 60)));
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

namespace {
// A value without a row in the table leaves `j` as it was, which is null for a fresh JSON value.
template <class E, size_t N>
void EnumToJson(nlohmann::json& j, E e, const std::array<std::pair<E, const char*>, N>& names) {
  for (auto& [v, n] : names)
    if (v == e) j = n;
}
// Names must match exactly, including case: "float" is refused where "Float" is listed. A value
// that is not a string skips the search and ends in the same error, which lists the accepted
// names.
template <class E, size_t N>
void EnumFromJson(const nlohmann::json& j, E& e,
                  const std::array<std::pair<E, const char*>, N>& names, const char* what) {
  if (j.is_string())
    for (auto& [v, n] : names)
      if (j.get<std::string>() == n) {
        e = v;
        return;
      }
  std::string choices;
  for (auto& [v, n] : names) choices += fmt::format("{}\"{}\"", choices.empty() ? "" : ", ", n);
  throw std::runtime_error(
      fmt::format("{} {} is not one of {}", what, Excerpt(j.dump(), 60), choices));
}

using C = AnimatorController;
// These names are the document's spelling of the enums, so changing one stops existing documents
// from loading. A new enumerator needs a row here and a larger count in the array type; a count
// above the number of rows would leave a null name for the search to compare with.
constexpr std::array<std::pair<C::ParameterType, const char*>, 4> kParameterTypes = {{
    {C::ParameterType::Float, "Float"},
    {C::ParameterType::Int, "Int"},
    {C::ParameterType::Bool, "Bool"},
    {C::ParameterType::Trigger, "Trigger"},
}};
constexpr std::array<std::pair<C::ConditionMode, const char*>, 6> kModes = {{
    {C::ConditionMode::If, "If"},
    {C::ConditionMode::IfNot, "IfNot"},
    {C::ConditionMode::Greater, "Greater"},
    {C::ConditionMode::Less, "Less"},
    {C::ConditionMode::Equals, "Equals"},
    {C::ConditionMode::NotEqual, "NotEqual"},
}};
constexpr std::array<std::pair<C::Blending, const char*>, 2> kBlendings = {{
    {C::Blending::Override, "Override"},
    {C::Blending::Additive, "Additive"},
}};
}  // namespace

// Without these overloads the library would store the enums as plain integers. They stand outside
// the unnamed namespace because the library finds them by argument-dependent lookup in the enum's
// own namespace, and that lookup does not see into an unnamed one.
void to_json(nlohmann::json& j, const C::ParameterType& e) {
  EnumToJson(j, e, kParameterTypes);
}
void from_json(const nlohmann::json& j, C::ParameterType& e) {
  EnumFromJson(j, e, kParameterTypes, "parameter type");
}
void to_json(nlohmann::json& j, const C::ConditionMode& e) {
  EnumToJson(j, e, kModes);
}
void from_json(const nlohmann::json& j, C::ConditionMode& e) {
  EnumFromJson(j, e, kModes, "condition mode");
}
void to_json(nlohmann::json& j, const C::Blending& e) {
  EnumToJson(j, e, kBlendings);
}
void from_json(const nlohmann::json& j, C::Blending& e) {
  EnumFromJson(j, e, kBlendings, "layer blending");
}

// Inner types come before the types that hold them, so each conversion is declared before another
// needs it. A field added to a type must be listed here to be written and also be read in the
// matching reader below, since FromJson does not use the generated from_json functions for these
// types.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnimationClip::Key, time, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnimationClip::Track, path, rotation, position)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnimationClip, name, length, loop, tracks)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::Parameter, name, type, defaultFloat, defaultInt,
                                                defaultBool)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::Condition, parameter, mode, threshold)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::Transition, from, to, conditions, duration,
                                                exitTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::Motion, clip, threshold)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::State, name, clip, blendParameter, blend, speed)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(C::Layer, name, defaultWeight, blending,
                                                defaultState, states, transitions)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AnimatorController, name, parameters, clips, layers)

nlohmann::json AnimatorController::ToJson() const {
  // The conversion to JSON happens implicitly through the generated to_json. It writes each listed
  // field, even one at its default, and does not validate first.
  return *this;
}

namespace {
using nlohmann::json;

// Deeper than any controller needs; checked before anything walks the value by recursion.
constexpr size_t kMaxDepth = 32;

// Keeps its own stack instead of recursing, so a very deep document cannot exhaust the call stack
// here. The root counts as level 1; the deepest value a controller uses is a key's vector at level
// 8: root, clips, clip, tracks, track, rotation, key, value. On success `place` is left untouched.
bool TooDeep(const json& root, std::string* place) {
  struct Step {
    const json* j;
    std::string place;
    size_t depth;
  };
  std::vector<Step> todo{{&root, "", 1}};
  while (!todo.empty()) {
    // Moved out before the pop, because the pushes below may reallocate the stack and would leave
    // a reference to the entry dangling.
    Step s = std::move(todo.back());
    todo.pop_back();
    // Numbers, strings and other plain values add no level, so a number inside an array at level
    // 32 still passes.
    if (!s.j->is_structured()) continue;
    // Tested before the children are pushed, so nothing below the first level past the limit is
    // visited.
    if (s.depth > kMaxDepth) {
      *place = s.place.empty() ? "/" : s.place;
      return true;
    }
    if (s.j->is_array()) {
      for (size_t i = 0; i < s.j->size(); ++i)
        todo.push_back({&(*s.j)[i], fmt::format("{}/{}", s.place, i), s.depth + 1});
    } else {
      for (auto it = s.j->begin(); it != s.j->end(); ++it)
        todo.push_back({&it.value(), s.place + "/" + it.key(), s.depth + 1});
    }
  }
  return false;
}

// A problem at a JSON pointer.
struct Bad {
  // Thrown by the readers and caught in FromJson. It does not derive from std::exception, so a
  // handler for library errors does not catch it.
  std::string place, what;
};

// Drops the library's prefix: "[json.exception.type_error.302] type must be string, but is number"
// becomes "type must be string, but is number". Messages without it, such as those of
// EnumFromJson, keep their start.
std::string Reason(const std::exception& e) {
  std::string_view what = e.what();
  if (what.starts_with("[json.exception.")) {
    const size_t end = what.find("] ");
    if (end != std::string_view::npos) what.remove_prefix(end + 2);
  }
  return Excerpt(what, 160);
}

// The readers call this for its throw and ignore the result. It has to run before Field or List,
// which look keys up as in an object.
const json& Object(const json& j, const std::string& at) {
  if (!j.is_object()) throw Bad{at, fmt::format("expected an object, found {}", j.type_name())};
  return j;
}

// The range is tested as a double, since converting a double that float cannot hold is undefined.
// The limit lies just under the largest float, about 3.4028e38, so 1e39 is refused. The isfinite
// test is needed for NaN, which compares false with any limit.
float Number(const json& v, const std::string& place) {
  if (!v.is_number()) throw Bad{place, fmt::format("expected a number, found {}", v.type_name())};
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) throw Bad{place, "the number is out of range"};
  return static_cast<float>(d);
}

// A field converted by the library, its errors placed; missing gives `def`.
template <class T>
T Field(const json& obj, const char* key, const std::string& at, T def) {
  // Callers pass the member's current value as `def`, so defaults stay in the type's own
  // declaration, and the member's type selects the conversion. An explicit null is not missing: it
  // goes to the conversion and is refused there.
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  const std::string place = at + "/" + key;
  // Floats take the range check in Number; strings, bools, ints and enums go through the library,
  // with enums reaching the from_json overloads above.
  if constexpr (std::is_same_v<T, float>) {
    return Number(*it, place);
  } else {
    try {
      return it->template get<T>();
    } catch (const std::exception& e) {
      throw Bad{place, Reason(e)};
    }
  }
}

// A missing list is an empty one. `read` gets each element with its own pointer, such as
// "/clips/2", and extends that for the fields inside; the elements keep the document's order,
// which Validate relies on for its indexes.
template <class T, class F>
std::vector<T> List(const json& obj, const char* key, const std::string& at, F read) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  const std::string place = at + "/" + key;
  if (!it->is_array())
    throw Bad{place, fmt::format("expected an array, found {}", it->type_name())};
  std::vector<T> out;
  for (size_t i = 0; i < it->size(); ++i)
    out.push_back(read((*it)[i], fmt::format("{}/{}", place, i)));
  return out;
}

// The vector is read by hand instead of through Vector3's from_json, so that a bad component is
// placed exactly, as in "/clips/0/tracks/1/rotation/4/value/2". A key without a value keeps the
// default one.
AnimationClip::Key ReadKey(const json& j, const std::string& at) {
  Object(j, at);
  AnimationClip::Key k;
  k.time = Field(j, "time", at, k.time);
  if (auto it = j.find("value"); it != j.end()) {
    const std::string place = at + "/value";
    if (!it->is_array() || it->size() != 3)
      throw Bad{place, "a vector must be three numbers [x, y, z]"};
    float v[3];
    for (size_t i = 0; i < 3; ++i) v[i] = Number((*it)[i], fmt::format("{}/{}", place, i));
    k.value = {v[0], v[1], v[2]};
  }
  return k;
}

// Checks shapes and number ranges alone; a length of 0 or keys out of order get through here and
// are refused by Validate.
AnimationClip ReadClip(const json& j, const std::string& at) {
  Object(j, at);
  AnimationClip c;
  c.name = Field(j, "name", at, c.name);
  c.length = Field(j, "length", at, c.length);
  c.loop = Field(j, "loop", at, c.loop);
  c.tracks = List<AnimationClip::Track>(j, "tracks", at, [](const json& t, const std::string& tat) {
    Object(t, tat);
    AnimationClip::Track track;
    track.path = Field(t, "path", tat, track.path);
    track.rotation = List<AnimationClip::Key>(t, "rotation", tat, ReadKey);
    track.position = List<AnimationClip::Key>(t, "position", tat, ReadKey);
    return track;
  });
  return c;
}

// All three defaults are read whatever the type is, so a default that does not belong to the type
// must still be well formed.
C::Parameter ReadParameter(const json& j, const std::string& at) {
  Object(j, at);
  C::Parameter p;
  p.name = Field(j, "name", at, p.name);
  p.type = Field(j, "type", at, p.type);
  p.defaultFloat = Field(j, "defaultFloat", at, p.defaultFloat);
  p.defaultInt = Field(j, "defaultInt", at, p.defaultInt);
  p.defaultBool = Field(j, "defaultBool", at, p.defaultBool);
  return p;
}

// States, clips and parameters are referred to by name and stay plain strings here. They cannot be
// resolved yet: a transition may name any state of the layer, and Validate sees the lists
// complete.
C::Layer ReadLayer(const json& j, const std::string& at) {
  Object(j, at);
  C::Layer l;
  l.name = Field(j, "name", at, l.name);
  l.defaultWeight = Field(j, "defaultWeight", at, l.defaultWeight);
  l.blending = Field(j, "blending", at, l.blending);
  l.defaultState = Field(j, "defaultState", at, l.defaultState);
  l.states = List<C::State>(j, "states", at, [](const json& s, const std::string& sat) {
    Object(s, sat);
    C::State st;
    st.name = Field(s, "name", sat, st.name);
    // Both the single clip and the blend list are accepted on one state; Validate treats the state
    // as a blend as soon as the list has an entry.
    st.clip = Field(s, "clip", sat, st.clip);
    st.blendParameter = Field(s, "blendParameter", sat, st.blendParameter);
    st.blend = List<C::Motion>(s, "blend", sat, [](const json& m, const std::string& mat) {
      Object(m, mat);
      C::Motion motion;
      motion.clip = Field(m, "clip", mat, motion.clip);
      motion.threshold = Field(m, "threshold", mat, motion.threshold);
      return motion;
    });
    st.speed = Field(s, "speed", sat, st.speed);
    return st;
  });
  l.transitions =
      List<C::Transition>(j, "transitions", at, [](const json& t, const std::string& tat) {
        Object(t, tat);
        C::Transition tr;
        tr.from = Field(t, "from", tat, tr.from);
        tr.to = Field(t, "to", tat, tr.to);
        tr.conditions =
            List<C::Condition>(t, "conditions", tat, [](const json& c, const std::string& cat) {
              Object(c, cat);
              C::Condition cond;
              cond.parameter = Field(c, "parameter", cat, cond.parameter);
              cond.mode = Field(c, "mode", cat, cond.mode);
              cond.threshold = Field(c, "threshold", cat, cond.threshold);
              return cond;
            });
        tr.duration = Field(t, "duration", tat, tr.duration);
        tr.exitTime = Field(t, "exitTime", tat, tr.exitTime);
        return tr;
      });
  return l;
}
}  // namespace

// `error` may be null, in which case the reason for a failure is dropped. It is written on failure
// only, so a caller should judge by the returned optional and not by the text.
std::optional<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                               std::string* error) {
  AnimatorController c;
  std::string deep;
  // Has to come first: the error path of the enum conversion dumps the offending value, and
  // dumping recurses through its nesting.
  if (TooDeep(j, &deep)) {
    if (error)
      *error = fmt::format(
          "{}: animator controller: nested more than {} levels deep, deeper than any "
          "controller needs",
          deep, kMaxDepth);
    return std::nullopt;
  }
  try {
    // The root is placed as "/" for its own error, but its fields are given an empty prefix
    // because Field and List add the slash: "" and "name" make "/name", where "/" would make
    // "//name".
    Object(j, "/");
    c.name = Field(j, "name", "", c.name);
    c.parameters = List<Parameter>(j, "parameters", "", ReadParameter);
    c.clips = List<AnimationClip>(j, "clips", "", ReadClip);
    c.layers = List<Layer>(j, "layers", "", ReadLayer);
  } catch (const Bad& bad) {
    if (error) *error = fmt::format("{}: animator controller: {}", bad.place, bad.what);
    return std::nullopt;
  }
  // Validate's message already begins with its JSON pointer and names the controller, so it is
  // passed on unchanged.
  std::string problem = c.Validate();
  if (!problem.empty()) {
    if (error) *error = problem;
    return std::nullopt;
  }
  return c;
}

// ---------------------------------------------------------------- lookups and checks

const AnimationClip* AnimatorController::FindClip(std::string_view clip) const {
  // Returns the first match, which is the sole one once Validate has refused duplicate names. The
  // pointer goes into `clips` and is invalid after that vector is changed or destroyed.
  for (const AnimationClip& c : clips)
    if (c.name == clip) return &c;
  return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(
    std::string_view parameter) const {
  // Like FindClip, the result points into the controller's own list and lasts no longer than that
  // list stays unchanged.
  for (const Parameter& p : parameters)
    if (p.name == parameter) return &p;
  return nullptr;
}

// Each problem starts with its JSON pointer in the controller's document.
std::string AnimatorController::Validate() const {
  // Returns an empty string when all is well, otherwise the first problem found. Parameters and
  // clips are checked before layers, so the name lookups made for states and transitions run on
  // lists without duplicates.
  const std::string who = fmt::format("animator controller \"{}\"", name);
  std::set<std::string, std::less<>> seen;
  for (size_t pi = 0; pi < parameters.size(); ++pi) {
    const Parameter& p = parameters[pi];
    if (p.name.empty())
      return fmt::format("/parameters/{}/name: {}: a parameter has no name", pi, who);
    // insert reports false in `second` when the name is already in the set, so the test and the
    // recording are one step.
    if (!seen.insert(p.name).second)
      return fmt::format("/parameters/{}/name: {}: parameter \"{}\" is listed twice", pi, who,
                         p.name);
  }
  seen.clear();
  for (size_t ci = 0; ci < clips.size(); ++ci) {
    const AnimationClip& c = clips[ci];
    if (!seen.insert(c.name).second)
      return fmt::format("/clips/{}/name: {}: clip \"{}\" is listed twice", ci, who, c.name);
    // Written as a negation so that NaN is refused too; `length <= 0` would let it through.
    if (!(c.length > 0))
      return fmt::format("/clips/{}/length: {}: clip \"{}\" has length {}, not above 0", ci, who,
                         c.name, c.length);
    for (size_t ti = 0; ti < c.tracks.size(); ++ti) {
      const AnimationClip::Track& t = c.tracks[ti];
      // Applies one order check to both key lists of a track, with the field name for the pointer.
      // Equal times are allowed: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 fails at key 2. Lists with
      // no key or one key have nothing to compare.
      for (const auto& [keys, field] :
           {std::pair{&t.rotation, "rotation"}, std::pair{&t.position, "position"}})
        for (size_t k = 1; k < keys->size(); ++k)
          if ((*keys)[k].time < (*keys)[k - 1].time)
            return fmt::format(
                "/clips/{}/tracks/{}/{}/{}/time: {}: clip \"{}\", part \"{}\": key {} at {} s "
                "comes before "
                "the key ahead of it",
                ci, ti, field, k, who, c.name, t.path, k, (*keys)[k].time);
    }
  }
  if (layers.empty()) return fmt::format("/layers: {}: it has no layers", who);
  seen.clear();
  for (size_t li = 0; li < layers.size(); ++li) {
    const Layer& l = layers[li];
    const std::string where = fmt::format("{}, layer \"{}\"", who, l.name);
    if (!seen.insert(l.name).second)
      return fmt::format("/layers/{}/name: {}: layer \"{}\" is listed twice", li, who, l.name);
    if (l.states.empty()) return fmt::format("/layers/{}/states: {}: it has no states", li, where);
    // Made anew for each layer, so two layers may use the same state name. It is complete after
    // the loop below, and the default state and the transitions are then checked against it.
    std::set<std::string, std::less<>> states;
    for (size_t si = 0; si < l.states.size(); ++si) {
      const State& s = l.states[si];
      if (!states.insert(s.name).second)
        return fmt::format("/layers/{}/states/{}/name: {}: state \"{}\" is listed twice", li, si,
                           where, s.name);
      // An empty blend list makes this a single-clip state: its clip must exist and its blend
      // parameter is not looked at. With a blend list it is the other way round, and the state's
      // own clip goes unchecked.
      if (s.blend.empty()) {
        if (!FindClip(s.clip))
          return fmt::format("/layers/{}/states/{}/clip: {}, state \"{}\": no clip named \"{}\"",
                             li, si, where, s.name, s.clip);
        continue;
      }
      const Parameter* p = FindParameter(s.blendParameter);
      if (!p || p->type != ParameterType::Float)
        return fmt::format(
            "/layers/{}/states/{}/blendParameter: {}, state \"{}\": blend parameter \"{}\" is not "
            "a "
            "float parameter",
            li, si, where, s.name, s.blendParameter);
      for (size_t m = 0; m < s.blend.size(); ++m) {
        if (!FindClip(s.blend[m].clip))
          return fmt::format(
              "/layers/{}/states/{}/blend/{}/clip: {}, state \"{}\": no clip named \"{}\"", li, si,
              m, where, s.name, s.blend[m].clip);
        // Equal thresholds are refused as well, so 0, 1, 1 fails at motion 2. Two neighbours at
        // the same value would leave no gap in which to measure how far the parameter lies between
        // them.
        if (m > 0 && s.blend[m].threshold <= s.blend[m - 1].threshold)
          return fmt::format(
              "/layers/{}/states/{}/blend/{}/threshold: {}, state \"{}\": blend thresholds must "
              "rise ({} "
              "after {})",
              li, si, m, where, s.name, s.blend[m].threshold, s.blend[m - 1].threshold);
      }
    }
    // An empty default state is allowed and passes without a lookup.
    if (!l.defaultState.empty() && !states.count(l.defaultState))
      return fmt::format(
          "/layers/{}/defaultState: {}: default state \"{}\" is not one of its states", li, where,
          l.defaultState);
    for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
      const Transition& t = l.transitions[ti];
      const std::string place = fmt::format("/layers/{}/transitions/{}", li, ti);
      const std::string at =
          fmt::format("{}, transition {} (\"{}\" to \"{}\")", where, ti, t.from, t.to);
      // An empty `from` is accepted and ties the transition to no particular state; `to` has no
      // such exception and must be a state of this same layer.
      if (!t.from.empty() && !states.count(t.from))
        return fmt::format("{}/from: {}: no state \"{}\"", place, at, t.from);
      if (!states.count(t.to)) return fmt::format("{}/to: {}: no state \"{}\"", place, at, t.to);
      // A negative exit time counts as none. With no conditions, an exit time of 0 therefore
      // passes and -1 is refused.
      if (t.conditions.empty() && t.exitTime < 0)
        return fmt::format(
            "{}: {}: it needs a condition or an exit time, or it would be taken every frame", place,
            at);
      for (size_t ci = 0; ci < t.conditions.size(); ++ci) {
        const Condition& c = t.conditions[ci];
        const Parameter* p = FindParameter(c.parameter);
        if (!p)
          return fmt::format("{}/conditions/{}/parameter: {}: no parameter \"{}\"", place, ci, at,
                             c.parameter);
        // Parameters split into flags and numbers, and modes into flag tests and comparisons; the
        // two sides must agree. Greater on a Bool gives flag true and test false and is refused
        // with "a comparison needs a float or int"; Equals on a Float gives false for both and
        // passes.
        const bool flag = p->type == ParameterType::Bool || p->type == ParameterType::Trigger;
        const bool test = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        if (flag != test)
          return fmt::format(
              "{}/conditions/{}/mode: {}: parameter \"{}\" cannot be tested that way ({} needs {})",
              place, ci, at, c.parameter, test ? "If/IfNot" : "a comparison",
              test ? "a bool or trigger" : "a float or int");
      }
    }
  }
  return {};
}

}  // namespace engine
