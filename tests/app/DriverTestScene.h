/*
 * Builds a small object tree in the current engine whose names and described fields the script
 * tests address as text. TestCounter and TestButton offer their operations and fields through
 * Describe, under the names that commands such as "call TestCounter.Add" and "print value
 * TestCounter.count" use. A press goes from the button through its target reference to the
 * counter, so the builder has to wire the references before a script runs.
 */
#pragma once
// A small scene for driving the scripted driver: a counter with a label and a panel, and a
// button under Canvas/Panel that adds one to the counter.

#include <string>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Registry.h"

namespace apptest {

class TestLabel : public engine::Behaviour {
  KC_TYPE(TestLabel)
  std::string text = "Level Objective";
  static void Describe(engine::TypeBuilder<TestLabel>& t) { t.Field("text", &TestLabel::text); }
};

class TestCounter : public engine::Behaviour {
  KC_TYPE(TestCounter)
  void Add(int n) { count += n; }
  // The panel is the parent of the button and the label, so this one call makes both inactive in
  // the hierarchy.
  void HidePanel() { panel->SetActive(false); }
  void Rename(std::string s) { title = std::move(s); }
  void SetRatio(float r) { ratio = r; }
  void SetFlag(bool b) { flag = b; }
  static void Describe(engine::TypeBuilder<TestCounter>& t) {
    t.Op("Add", &TestCounter::Add)
        .Op("HidePanel", &TestCounter::HidePanel)
        .Op("Rename", &TestCounter::Rename)
        .Op("SetRatio", &TestCounter::SetRatio)
        .Op("SetFlag", &TestCounter::SetFlag)
        .Field("count", &TestCounter::count)
        .Field("title", &TestCounter::title)
        .Field("ratio", &TestCounter::ratio)
        .Field("flag", &TestCounter::flag)
        .Field("label", &TestCounter::label)
        .Field("panel", &TestCounter::panel)
        .Field("missing", &TestCounter::missing);
  }

 private:
  int count = 0;
  std::string title = "Kitchen";
  float ratio = 0.5f;
  bool flag = false;
  engine::Ref<TestLabel> label;
  engine::Ref<engine::GameObject> panel;
  // The builder leaves this reference unset, which gives "print active TestCounter.missing" an
  // empty reference to report.
  engine::Ref<engine::GameObject> missing;
  friend void BuildDriverTestScene(engine::Scene&);
};

class TestButton : public engine::Behaviour {
  KC_TYPE(TestButton)
  engine::Ref<TestCounter> target;
  void Press() { target->Add(1); }
  static void Describe(engine::TypeBuilder<TestButton>& t) { t.Op("Press", &TestButton::Press); }
};

// The scene argument is not used: objects are created through Engine::Current(), so an engine must
// exist when this runs.
inline void BuildDriverTestScene(engine::Scene&) {
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* canvas = e.CreateGameObject("Canvas");
  engine::GameObject* panel = e.CreateGameObject("Panel", &canvas->transform());
  engine::GameObject* button = e.CreateGameObject("PlayButton", &panel->transform());
  engine::GameObject* label = e.CreateGameObject("Label", &panel->transform());
  auto* counter = e.CreateGameObject("Controller")->AddComponent<TestCounter>();
  counter->label = label->AddComponent<TestLabel>();
  counter->panel = panel;
  button->AddComponent<TestButton>()->target = counter;
}

}  // namespace apptest
