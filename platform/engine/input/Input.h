#pragma once
// Touch, keyboard and game controller state, one snapshot per frame. The backends feed raw events
// at any time (the SDL backend injects the mouse as finger 0); they become this frame's state in
// Phase::Input, so every component sees the same touches and keys for the whole frame.
//
// An event that would hide an earlier one of the same frame waits for the next frame: a finger that
// goes down and up between two frames reports Began, then Ended one frame later; a key tapped
// between two frames is down in one frame and up in the next.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/input/GamepadAxis.h"
#include "platform/engine/input/GamepadButton.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/input/Touch.h"

namespace engine {

class Input final : public EngineSystem {
 public:
  enum class Finger { Down, Move, Up, Cancel };
  static constexpr int kMouseFinger = 0;
  // Stick values closer to 0 than this read as 0; the rest is stretched back over 0..1.
  static constexpr float kStickDeadZone = 0.2f;

  explicit Input(Engine& engine);
  ~Input() override;

  // --- what the game reads (the live engine's input; nothing when no engine runs) ---
  static int touchCount();
  // Touches in the order their fingers went down. Out of range: an error and a canceled touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Escape or Android's back key went down this frame.
  static bool GetBackDown();

  static bool GetButton(GamepadButton button);
  static bool GetButtonDown(GamepadButton button);
  static bool GetButtonUp(GamepadButton button);
  static float GetGamepadAxis(GamepadAxis axis);

  // Virtual axes in -1..1: "Horizontal" (A/D, arrows, left stick, d-pad) and "Vertical" (W/S,
  // arrows, left stick, d-pad), "LookHorizontal" and "LookVertical" (right stick). Keys give whole
  // steps with no smoothing, so scripted runs repeat exactly; the larger of keys and stick wins.
  static float GetAxis(std::string_view name);

  // --- what the backends and the scripted driver call ---
  // Screen pixels, origin bottom-left. A bad finger id or position is refused with an error.
  static void InjectFinger(int fingerId, Finger action, float x, float y);
  static void InjectKey(KeyCode key, bool down);
  static void InjectGamepadButton(GamepadButton button, bool down);
  static void InjectGamepadAxis(GamepadAxis axis, float value);
  // The window lost focus or the app went to the background: fingers are canceled, keys and
  // buttons let go, sticks centred, from the next frame on.
  static void ReleaseAll();
  // "down", "move", "up", "cancel"; false for anything else.
  static bool ParseFingerAction(std::string_view text, Finger* action);

  // The live engine's input system, made on first use. Null when no engine runs.
  static Input* Find();

 private:
  struct FingerEvent {
    int id;
    Finger action;
    Vector2 position;
  };
  struct FingerState {
    Touch touch;
    Vector2 lastFramePosition;
  };
  // Keys and pad buttons share the rule: one change per frame, the rest waits.
  template <size_t N>
  struct Switches {
    std::bitset<N> held, down, up;
    std::vector<std::pair<size_t, bool>> pending;
    void BeginFrame();
  };

  void BeginFrame();
  void ApplyFingerEvents();
  FingerState* FindFinger(int id);

  Engine& engine_;
  int phaseHandler_ = 0;
  std::vector<FingerEvent> pendingFingers_;
  std::vector<FingerState> fingers_;
  std::vector<Touch> touches_;
  Switches<static_cast<size_t>(KeyCode::Count)> keys_;
  Switches<static_cast<size_t>(GamepadButton::Count)> buttons_;
  float axes_[static_cast<size_t>(GamepadAxis::Count)] = {};
  float pendingAxes_[static_cast<size_t>(GamepadAxis::Count)] = {};
  std::vector<std::string> unknownAxes_;
};

}  // namespace engine
