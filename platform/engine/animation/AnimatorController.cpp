#include "platform/engine/animation/AnimatorController.h"

#include <fmt/format.h>

#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <utility>

namespace engine {

// ---------------------------------------------------------------- JSON shapes

void to_json(nlohmann::json& j, const Vector3& v) {
  j = nlohmann::json::array({v.x, v.y, v.z});
}
void from_json(const nlohmann::json& j, Vector3& v) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw std::runtime_error(fmt::format("a vector must be three numbers, not {}", j.dump()));
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

namespace {
template <class E, size_t N>
void EnumToJson(nlohmann::json& j, E e, const std::array<std::pair<E, const char*>, N>& names) {
  for (auto& [v, n] : names)
    if (v == e) j = n;
}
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
  throw std::runtime_error(fmt::format("{} {} is not one of {}", what, j.dump(), choices));
}

using C = AnimatorController;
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
  return *this;
}

std::optional<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j,
                                                               std::string* error) {
  AnimatorController c;
  try {
    if (!j.is_object())
      throw std::runtime_error(fmt::format("expected an object, not {}", j.type_name()));
    c = j.get<AnimatorController>();
  } catch (const std::exception& e) {
    if (error) *error = fmt::format("animator controller: {}", e.what());
    return std::nullopt;
  }
  std::string problem = c.Validate();
  if (!problem.empty()) {
    if (error) *error = problem;
    return std::nullopt;
  }
  return c;
}

// ---------------------------------------------------------------- lookups and checks

const AnimationClip* AnimatorController::FindClip(std::string_view clip) const {
  for (const AnimationClip& c : clips)
    if (c.name == clip) return &c;
  return nullptr;
}

const AnimatorController::Parameter* AnimatorController::FindParameter(
    std::string_view parameter) const {
  for (const Parameter& p : parameters)
    if (p.name == parameter) return &p;
  return nullptr;
}

std::string AnimatorController::Validate() const {
  const std::string who = fmt::format("animator controller \"{}\"", name);
  std::set<std::string, std::less<>> seen;
  for (const Parameter& p : parameters) {
    if (p.name.empty()) return who + ": a parameter has no name";
    if (!seen.insert(p.name).second)
      return fmt::format("{}: parameter \"{}\" is listed twice", who, p.name);
  }
  seen.clear();
  for (const AnimationClip& c : clips) {
    if (!seen.insert(c.name).second)
      return fmt::format("{}: clip \"{}\" is listed twice", who, c.name);
    if (!(c.length > 0))
      return fmt::format("{}: clip \"{}\" has length {}, not above 0", who, c.name, c.length);
    for (const AnimationClip::Track& t : c.tracks)
      for (const auto* keys : {&t.rotation, &t.position})
        for (size_t k = 1; k < keys->size(); ++k)
          if ((*keys)[k].time < (*keys)[k - 1].time)
            return fmt::format(
                "{}: clip \"{}\", part \"{}\": key {} at {} s comes before the key ahead of it",
                who, c.name, t.path, k, (*keys)[k].time);
  }
  if (layers.empty()) return who + ": it has no layers";
  seen.clear();
  for (size_t li = 0; li < layers.size(); ++li) {
    const Layer& l = layers[li];
    const std::string where = fmt::format("{}, layer \"{}\"", who, l.name);
    if (!seen.insert(l.name).second)
      return fmt::format("{}: layer \"{}\" is listed twice", who, l.name);
    if (l.states.empty()) return where + ": it has no states";
    std::set<std::string, std::less<>> states;
    for (const State& s : l.states) {
      if (!states.insert(s.name).second)
        return fmt::format("{}: state \"{}\" is listed twice", where, s.name);
      if (s.blend.empty()) {
        if (!FindClip(s.clip))
          return fmt::format("{}, state \"{}\": no clip named \"{}\"", where, s.name, s.clip);
        continue;
      }
      const Parameter* p = FindParameter(s.blendParameter);
      if (!p || p->type != ParameterType::Float)
        return fmt::format("{}, state \"{}\": blend parameter \"{}\" is not a float parameter",
                           where, s.name, s.blendParameter);
      for (size_t m = 0; m < s.blend.size(); ++m) {
        if (!FindClip(s.blend[m].clip))
          return fmt::format("{}, state \"{}\": no clip named \"{}\"", where, s.name,
                             s.blend[m].clip);
        if (m > 0 && s.blend[m].threshold <= s.blend[m - 1].threshold)
          return fmt::format("{}, state \"{}\": blend thresholds must rise ({} after {})", where,
                             s.name, s.blend[m].threshold, s.blend[m - 1].threshold);
      }
    }
    if (!l.defaultState.empty() && !states.count(l.defaultState))
      return fmt::format("{}: default state \"{}\" is not one of its states", where,
                         l.defaultState);
    for (size_t ti = 0; ti < l.transitions.size(); ++ti) {
      const Transition& t = l.transitions[ti];
      const std::string at =
          fmt::format("{}, transition {} (\"{}\" to \"{}\")", where, ti, t.from, t.to);
      if (!t.from.empty() && !states.count(t.from))
        return fmt::format("{}: no state \"{}\"", at, t.from);
      if (!states.count(t.to)) return fmt::format("{}: no state \"{}\"", at, t.to);
      if (t.conditions.empty() && t.exitTime < 0)
        return at + ": it needs a condition or an exit time, or it would be taken every frame";
      for (const Condition& c : t.conditions) {
        const Parameter* p = FindParameter(c.parameter);
        if (!p) return fmt::format("{}: no parameter \"{}\"", at, c.parameter);
        const bool flag = p->type == ParameterType::Bool || p->type == ParameterType::Trigger;
        const bool test = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        if (flag != test)
          return fmt::format("{}: parameter \"{}\" cannot be tested that way ({} needs {})", at,
                             c.parameter, test ? "If/IfNot" : "a comparison",
                             test ? "a bool or trigger" : "a float or int");
      }
    }
  }
  return {};
}

}  // namespace engine
