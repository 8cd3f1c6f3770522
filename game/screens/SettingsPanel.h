#pragma once
// The settings dialog, opened from the main menu and the pause panel: music and effects volume
// on sliders, and two switches, hints on every level and left-handed controls. Each change is
// stored at once (GameSettings) and heard or seen at once.

#include <string>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class SettingsPanel : public engine::Behaviour {
  KC_TYPE(SettingsPanel)

 public:
  engine::Ref<engine::Slider> musicSlider;
  engine::Ref<engine::Slider> effectsSlider;
  engine::Ref<engine::Text> hintsTxt;
  engine::Ref<engine::Text> leftHandedTxt;

  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  void ToggleHints();
  void ToggleLeftHanded();

  // Shows what is stored each time the dialog opens.
  void OnEnable() override;
  void Start() override;
  static void Describe(engine::TypeBuilder<SettingsPanel>& t);

  static std::string SwitchText(bool on) { return on ? "On" : "Off"; }

 private:
  void Refresh();
  bool listening_ = false;
};

}  // namespace game
