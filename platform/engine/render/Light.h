#pragma once
// A light. Directional lights shine along their object's forward axis; the brightest one with
// shadows on casts the scene's shadows.

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Registry.h"

namespace engine {

class Light : public Behaviour {
  KC_TYPE(Light)

  enum class Type { Directional, Point };

  Type type = Type::Directional;
  Color color = Color::Hex(0xfff1d6);  // warm sunlight
  float intensity = 1;
  bool shadows = true;
  float range = 10;  // point lights

  void OnEnable() override;
  void OnDisable() override;
  static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
