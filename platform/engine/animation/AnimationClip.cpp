/*
 * Evaluates a time-ordered list of keys at one moment, giving a zero vector for an empty list.
 */
#include "platform/engine/animation/AnimationClip.h"

#include <algorithm>

namespace engine {

Vector3 AnimationClip::Sample(const std::vector<Key>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns leave t strictly inside the range, so both neighbours exist. Keys at 1 and 3
  // with t = 1.5 give f = 0.25.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Key& k) { return v < k.time; });
  auto lo = hi - 1;
  float span = hi->time - lo->time;
  float f = span > 0 ? (t - lo->time) / span : 1.0f;
  return Vector3::Lerp(lo->value, hi->value, f);
}

}  // namespace engine
