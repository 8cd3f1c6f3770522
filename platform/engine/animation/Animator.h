#pragma once
// Plays an AnimatorController on the parts below its object: parameters by name drive the
// states of each layer, and the layers' poses, blended by weight, set the parts' local rotations
// and positions. Advanced every frame in game time (after the routines, before LateUpdate), so a
// frozen game freezes its characters too.
//
// A parameter or layer that the controller does not have is reported once per name and
// otherwise ignored: reads give false or 0.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"
#include "platform/engine/core/Transform.h"

namespace engine {

class Animator : public Behaviour {
  KC_TYPE(Animator)

  float speed = 1;

  // Takes the controller, puts parameters and layer weights at their defaults and every layer
  // in its default state. A controller that does not validate is reported and not taken.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name);
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name);
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name);
  // Stays set until a transition that tests it is taken.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);

  int layerCount() const { return static_cast<int>(layers_.size()); }
  // -1 when there is no such layer.
  int GetLayerIndex(const std::string& name) const;
  std::string GetLayerName(int index) const;
  // Clamped to 0..1. The base layer (index 0) always weighs 1.
  void SetLayerWeight(int index, float weight);
  float GetLayerWeight(int index) const;

  // The state a layer is in (the one it is fading to, during a transition).
  std::string GetCurrentStateName(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  // How many lengths of its state the layer has played.
  float GetNormalizedTime(int layer = 0) const;
  // Jumps a layer to a state at once, without a cross-fade.
  void Play(const std::string& state, int layer = 0);

  // Moves time on by dt seconds and poses the parts. The animation system calls it each frame.
  void Advance(float dt);
  // Finds the parts again and takes their current pose as the rest pose; needed only when parts
  // were added or renamed after the first frame.
  void Rebind();

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Animator>& t);

 private:
  struct Value {
    AnimatorController::ParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Part {
    Ref<Transform> transform;
    Quaternion restRotation;
    Vector3 restPosition;
    bool rotates = false, moves = false;
  };
  struct BoundTrack {
    int part = -1;
    std::vector<float> rotationTimes;
    std::vector<Quaternion> rotations;
    const std::vector<AnimationClip::Key>* positions = nullptr;
  };
  struct BoundClip {
    const AnimationClip* clip = nullptr;
    std::vector<BoundTrack> tracks;
  };
  struct LayerState {
    float weight = 0;
    int state = 0;
    float time = 0;  // normalized
    int previous = -1;
    float previousTime = 0;
    float fade = 0, fadeDuration = 0;
  };
  struct Pose {
    std::vector<Quaternion> rotation;
    std::vector<Vector3> position;
  };

  Value* Find(const std::string& name, AnimatorController::ParameterType type, const char* call);
  void Warn(const std::string& key, std::string_view line) const;
  void Bind();
  int StateIndex(int layer, std::string_view name) const;
  float StateLength(int layer, int state) const;
  // The two neighbouring motions of a blend state that bracket its parameter's value, and how
  // far between them it lies; both the same (and 0) outside the thresholds or for one clip.
  void Bracket(int layer, int state, size_t* lo, size_t* hi, float* between) const;
  bool Holds(const AnimatorController::Condition& c) const;
  void RunTransitions(int layer);
  void SampleClip(int clip, float normalizedTime, Pose& pose) const;
  void SampleState(int layer, int state, float normalizedTime, Pose& pose) const;
  void BlendInto(Pose& target, const Pose& source, float weight) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::map<std::string, Value, std::less<>> values_;
  std::vector<LayerState> layers_;
  std::vector<Part> parts_;
  std::vector<BoundClip> clips_;
  // Per layer and state: the bound clip index of each state's clip or blend motions.
  std::vector<std::vector<std::vector<int>>> stateClips_;
  Pose rest_;  // every bound part's pose when it was bound
  bool bound_ = false;
  mutable std::set<std::string, std::less<>> warned_;
  // Reused from frame to frame: the running pose, the layer's pose, its fading-out pose and a
  // blend partner.
  mutable Pose scratch_[4];
};

}  // namespace engine
