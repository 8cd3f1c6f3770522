#pragma once
// A keyframed clip of a model's parts: local rotations (Euler degrees, as a content author writes
// them) and local positions of named descendants, interpolated linearly between keys.

#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {

struct AnimationClip {
  struct Key {
    float time = 0;  // seconds from the clip's start
    Vector3 value;
  };
  // The part is found by its path of child names below the animator's object ("Body/LeftArm");
  // an empty path is the animator's object itself.
  struct Track {
    std::string path;
    std::vector<Key> rotation;  // local Euler angles, degrees
    std::vector<Key> position;  // local position
  };

  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<Track> tracks;

  // The value at time t: held before the first key and after the last, linear in between.
  // Keys must be in time order.
  static Vector3 Sample(const std::vector<Key>& keys, float t);
};

}  // namespace engine
