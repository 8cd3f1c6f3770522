#pragma once
// What an animator plays, as data a character's content defines (and JSON can carry): its
// parameters, its clips, and layers of states switched by transitions on the parameters. The
// first layer is the base pose; each further layer lays its own parts' pose over it by the
// layer's weight (a holding pose of the arms over walking, say).

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation/AnimationClip.h"

namespace engine {

struct AnimatorController {
  enum class ParameterType { Float, Int, Bool, Trigger };
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
  };

  // If / IfNot test a bool or trigger; the others compare a float or an int with the threshold.
  enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
  struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
  };
  // From the state named from (empty: from any state) to the state named to, when every
  // condition holds and, with exitTime at 0 or above, once the state has played that share of
  // its length. Triggers that a transition tests are used up when it is taken.
  struct Transition {
    std::string from;
    std::string to;
    std::vector<Condition> conditions;
    float duration = 0.2f;  // cross-fade, seconds
    float exitTime = -1;
  };

  // A clip at a threshold of a state's blend parameter.
  struct Motion {
    std::string clip;
    float threshold = 0;
  };
  // Plays clip; or, with blend entries, blends the two clips whose thresholds bracket the float
  // parameter blendParameter (idle, walk and run along a speed, say).
  struct State {
    std::string name;
    std::string clip;
    std::string blendParameter;
    std::vector<Motion> blend;
    float speed = 1;
  };

  // Override: the layer's pose replaces the one below by its weight. Additive: its turn away
  // from the rest pose is added on top.
  enum class Blending { Override, Additive };
  struct Layer {
    std::string name;
    float defaultWeight = 0;  // the base layer always weighs 1
    Blending blending = Blending::Override;
    std::string defaultState;  // empty: the first state
    std::vector<State> states;
    std::vector<Transition> transitions;
  };

  std::string name;
  std::vector<Parameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<Layer> layers;

  const AnimationClip* FindClip(std::string_view clip) const;
  const Parameter* FindParameter(std::string_view parameter) const;

  // What is wrong (a state naming a missing clip, a transition to a missing state, a condition on
  // a missing parameter or of the wrong kind, keys out of time order...), or empty.
  std::string Validate() const;

  nlohmann::json ToJson() const;
  // Null and a message naming the problem for JSON of the wrong shape or a controller that does
  // not validate.
  static std::optional<AnimatorController> FromJson(const nlohmann::json& j, std::string* error);
};

}  // namespace engine
