/*
 * Carries changes between the settings dialog's controls and GameSettings, which holds the values;
 * the panel keeps none of its own. A change is stored first, then applied to the running game,
 * then read back into the control. Refresh does that reading for all four controls.
 */
#include "game/screens/SettingsPanel.h"

#include "game/progress/GameSettings.h"
#include "game/world/AudioManager.h"
#include "game/world/ControlsLayout.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace game {

void SettingsPanel::Describe(engine::TypeBuilder<SettingsPanel>& t) {
  t.Op("SetMusicVolume", &SettingsPanel::SetMusicVolume)
      .Op("SetEffectsVolume", &SettingsPanel::SetEffectsVolume)
      .Op("ToggleHints", &SettingsPanel::ToggleHints)
      .Op("ToggleLeftHanded", &SettingsPanel::ToggleLeftHanded)
      .Field("musicSlider", &SettingsPanel::musicSlider)
      .Field("effectsSlider", &SettingsPanel::effectsSlider)
      .Field("hintsTxt", &SettingsPanel::hintsTxt)
      .Field("leftHandedTxt", &SettingsPanel::leftHandedTxt);
}

// listening_ keeps a second Start from adding the slider handlers again, which would run each
// setter twice per move.
void SettingsPanel::Start() {
  // The sliders speak for the player's finger; Refresh sets them without being heard.
  if (musicSlider && !listening_)
    musicSlider->onValueChanged.Add(this, &SettingsPanel::SetMusicVolume);
  if (effectsSlider && !listening_)
    effectsSlider->onValueChanged.Add(this, &SettingsPanel::SetEffectsVolume);
  listening_ = true;
  Refresh();
}

void SettingsPanel::OnEnable() {
  Refresh();
}

void SettingsPanel::Refresh() {
  if (musicSlider) musicSlider->SetValueWithoutNotify(GameSettings::MusicVolume());
  if (effectsSlider) effectsSlider->SetValueWithoutNotify(GameSettings::EffectsVolume());
  if (hintsTxt) hintsTxt->SetText(SwitchText(GameSettings::Hints()));
  if (leftHandedTxt) leftHandedTxt->SetText(SwitchText(GameSettings::LeftHanded()));
}

// ApplyVolumes takes no argument, so the new value has to be stored before it is called. The
// slider is then set to what was stored, without notifying, since a notification would call this
// method again.
void SettingsPanel::SetMusicVolume(float volume) {
  GameSettings::SetMusicVolume(volume);
  AudioManager::ApplyVolumes();
  if (musicSlider) musicSlider->SetValueWithoutNotify(GameSettings::MusicVolume());
}

void SettingsPanel::SetEffectsVolume(float volume) {
  GameSettings::SetEffectsVolume(volume);
  AudioManager::ApplyVolumes();
  if (effectsSlider) effectsSlider->SetValueWithoutNotify(GameSettings::EffectsVolume());
}

void SettingsPanel::ToggleHints() {
  GameSettings::SetHints(!GameSettings::Hints());
  Refresh();
}

// The layout is applied after the new value is stored, so controls already on screen can follow
// the switch at once.
void SettingsPanel::ToggleLeftHanded() {
  GameSettings::SetLeftHanded(!GameSettings::LeftHanded());
  ControlsLayout::ApplyLive();
  Refresh();
}

}  // namespace game
