/*
 * Turns raw finger, key, button and axis events into one steady state per frame. The Inject calls
 * only check and queue; the Phase::Input handler then runs BeginFrame, which moves the queues into
 * the state that the static getters read. Events that must wait go back into their queue in the
 * order they came, so a fast tap is spread over frames and not lost. Getters and Inject calls go
 * through Find to the current engine's instance; without an engine the getters give empty or zero
 * values, and the Inject calls log an error.
 */
#include "platform/engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Log.h"

namespace engine {

namespace {
// Static, so that touches() can return a reference even when there is no Input to own the list.
const std::vector<Touch>& NoTouches() {
  static const std::vector<Touch> none;
  return none;
}

float Dead(float v) {
  float a = std::fabs(v);
  if (a < Input::kStickDeadZone) return 0;
  return std::copysign((a - Input::kStickDeadZone) / (1 - Input::kStickDeadZone), v);
}

// Whichever source is pushed further; keys give whole steps.
float Combine(float keys, float stick) {
  // On a tie the keys win: keys at -1 against a stick at 1 give -1.
  return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

const char* ActionName(Input::Finger a) {
  switch (a) {
    case Input::Finger::Down:
      return "down";
    case Input::Finger::Move:
      return "move";
    case Input::Finger::Up:
      return "up";
    case Input::Finger::Cancel:
      return "cancel";
  }
  return "?";
}
}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
  // The handler captures this, so the destructor must remove it before the object goes.
  phaseHandler_ = engine_.AddPhaseHandler(Phase::Input, [this] { BeginFrame(); });
}

Input::~Input() {
  engine_.RemovePhaseHandler(phaseHandler_);
}

Input* Input::Find() {
  return Engine::HasCurrent() ? &Engine::Current().System<Input>() : nullptr;
}

// ---------------------------------------------------------------- frame

template <size_t N>
void Input::Switches<N>::BeginFrame() {
  // down and up last one frame, while held carries over. Press, release, press of one key queued
  // together take three frames: the first press now, the release next frame, the second press the
  // frame after.
  down.reset();
  up.reset();
  std::bitset<N> changed;
  std::vector<std::pair<size_t, bool>> later;
  for (auto [i, press] : pending) {
    if (changed[i]) {
      // Once a key has changed, its later events all wait, even repeats, so that their order is
      // kept.
      later.emplace_back(i, press);
      continue;
    }
    // Skipped without marking the key as changed, so a real release right after an auto-repeat
    // still takes effect this frame.
    if (press == held[i]) continue;  // auto-repeat, or a release of something not held
    held[i] = press;
    (press ? down : up)[i] = true;
    changed[i] = true;
  }
  pending = std::move(later);
}

void Input::BeginFrame() {
  keys_.BeginFrame();
  buttons_.BeginFrame();
  // pendingAxes_ is not cleared: an axis keeps its last injected value until another one comes.
  std::copy(std::begin(pendingAxes_), std::end(pendingAxes_), std::begin(axes_));
  ApplyFingerEvents();
}

Input::FingerState* Input::FindFinger(int id) {
  for (auto& f : fingers_)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

void Input::ApplyFingerEvents() {
  // Ended and canceled fingers have been shown for their one frame. They go before new events are
  // applied, so that the same id can go down again as a new finger.
  std::erase_if(fingers_, [](const FingerState& f) {
    return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
  });
  // The old position is saved before any event is applied, so the delta covers all of the frame's
  // moves together.
  for (auto& f : fingers_) {
    f.lastFramePosition = f.touch.position;
    f.touch.phase = TouchPhase::Stationary;
  }
  std::vector<FingerEvent> later;
  std::vector<int> waiting;  // fingers whose next events belong to the next frame
  for (const FingerEvent& e : pendingFingers_) {
    // Keeps a finger's events in order: a new Down queued behind an Up must not be applied before
    // the finger's old entry is gone.
    if (std::find(waiting.begin(), waiting.end(), e.id) != waiting.end()) {
      later.push_back(e);
      continue;
    }
    FingerState* f = FindFinger(e.id);
    switch (e.action) {
      case Finger::Down:
        if (!f) {
          fingers_.push_back({Touch{e.id, TouchPhase::Began, e.position, {}}, e.position});
          break;
        }
        Log::Warning("Input: finger {} went down again without going up; taken as a move", e.id);
        [[fallthrough]];
      case Finger::Move:
        if (!f) {
          Log::Warning("Input: finger {} moved while not down; ignored", e.id);
          break;
        }
        f->touch.position = e.position;
        break;
      case Finger::Up:
      case Finger::Cancel:
        if (!f) {
          Log::Warning("Input: finger {} went {} while not down; ignored", e.id,
                       ActionName(e.action));
          break;
        }
        // Marked in both cases below, whether the Up is applied now or held over, since whatever
        // follows it belongs to a later frame. Down, Up, Down of one id thus reads Began, Ended,
        // Began over three frames.
        waiting.push_back(e.id);
        if (f->touch.phase == TouchPhase::Began) {
          later.push_back(e);  // this frame still shows it down
          break;
        }
        f->touch.position = e.position;
        f->touch.phase = e.action == Finger::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  pendingFingers_ = std::move(later);

  // Rebuilt in place each frame, so a reference kept from touches() shows the new frame's touches,
  // and references to its elements may dangle.
  touches_.clear();
  for (auto& f : fingers_) {
    Touch& t = f.touch;
    // A finger that went down and moved in the same frame stays Began with zero delta, though its
    // position is already the latest one.
    t.deltaPosition = t.phase == TouchPhase::Began ? Vector2{} : t.position - f.lastFramePosition;
    // Judged by the net movement: moves that end where the frame began leave the finger
    // Stationary.
    if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vector2{})
      t.phase = TouchPhase::Moved;
    touches_.push_back(t);
  }
}

// ---------------------------------------------------------------- reading

const std::vector<Touch>& Input::touches() {
  Input* in = Find();
  return in ? in->touches_ : NoTouches();
}

int Input::touchCount() {
  return static_cast<int>(touches().size());
}

Touch Input::GetTouch(int index) {
  const auto& list = touches();
  if (index < 0 || index >= static_cast<int>(list.size())) {
    Log::Error("Input::GetTouch({}): there are {} touches", index, list.size());
    return {};
  }
  return list[static_cast<size_t>(index)];
}

namespace {
// None is refused here, while button 0 is a real button in ButtonIndex. A negative value becomes a
// huge size_t and fails the upper bound.
bool KeyIndex(KeyCode key, size_t* i) {
  *i = static_cast<size_t>(key);
  return key != KeyCode::None && *i < static_cast<size_t>(KeyCode::Count);
}
bool ButtonIndex(GamepadButton b, size_t* i) {
  *i = static_cast<size_t>(b);
  return *i < static_cast<size_t>(GamepadButton::Count);
}
}  // namespace

bool Input::GetKey(KeyCode key) {
  size_t i;
  Input* in = Find();
  // The order of the tests matters: KeyIndex sets i and checks its range before the bitset is
  // read. The other key and button getters rely on the same order.
  return in && KeyIndex(key, &i) && in->keys_.held[i];
}
bool Input::GetKeyDown(KeyCode key) {
  size_t i;
  Input* in = Find();
  return in && KeyIndex(key, &i) && in->keys_.down[i];
}
bool Input::GetKeyUp(KeyCode key) {
  size_t i;
  Input* in = Find();
  return in && KeyIndex(key, &i) && in->keys_.up[i];
}
bool Input::GetBackDown() {
  return GetKeyDown(KeyCode::Escape) || GetKeyDown(KeyCode::Back);
}

bool Input::GetButton(GamepadButton b) {
  size_t i;
  Input* in = Find();
  return in && ButtonIndex(b, &i) && in->buttons_.held[i];
}
bool Input::GetButtonDown(GamepadButton b) {
  size_t i;
  Input* in = Find();
  return in && ButtonIndex(b, &i) && in->buttons_.down[i];
}
bool Input::GetButtonUp(GamepadButton b) {
  size_t i;
  Input* in = Find();
  return in && ButtonIndex(b, &i) && in->buttons_.up[i];
}

float Input::GetGamepadAxis(GamepadAxis axis) {
  Input* in = Find();
  auto i = static_cast<size_t>(axis);
  return in && i < static_cast<size_t>(GamepadAxis::Count) ? in->axes_[i] : 0.0f;
}

float Input::GetAxis(std::string_view name) {
  Input* in = Find();
  if (!in) return 0;
  // Two keys for one direction count once, and opposite directions cancel: A with D gives 0, A
  // with LeftArrow gives -1.
  auto keyPair = [](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    float v = 0;
    if (GetKey(pos1) || GetKey(pos2)) v += 1;
    if (GetKey(neg1) || GetKey(neg2)) v -= 1;
    return v;
  };
  auto pad = [](GamepadButton neg, GamepadButton pos) {
    return (GetButton(pos) ? 1.0f : 0.0f) - (GetButton(neg) ? 1.0f : 0.0f);
  };
  if (name == "Horizontal") {
    float keys = keyPair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    // The d-pad and the stick are compared first, and the winner then meets the keys. Nothing is
    // summed, so the result stays in -1..1.
    float stick = Combine(pad(GamepadButton::DPadLeft, GamepadButton::DPadRight),
                          Dead(GetGamepadAxis(GamepadAxis::LeftX)));
    return Combine(keys, stick);
  }
  if (name == "Vertical") {
    float keys = keyPair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    float stick = Combine(pad(GamepadButton::DPadDown, GamepadButton::DPadUp),
                          Dead(GetGamepadAxis(GamepadAxis::LeftY)));
    return Combine(keys, stick);
  }
  if (name == "LookHorizontal") return Dead(GetGamepadAxis(GamepadAxis::RightX));
  if (name == "LookVertical") return Dead(GetGamepadAxis(GamepadAxis::RightY));
  // Once per name: a typo in a per-frame read would otherwise flood the log.
  if (std::find(in->unknownAxes_.begin(), in->unknownAxes_.end(), name) == in->unknownAxes_.end()) {
    // Stored as a string of its own, since the caller's view may not outlive the call.
    in->unknownAxes_.emplace_back(name);
    Log::Error(
        "Input::GetAxis(\"{}\"): no such axis (Horizontal, Vertical, LookHorizontal, LookVertical)",
        name);
  }
  return 0;
}

// ---------------------------------------------------------------- feeding

void Input::InjectFinger(int fingerId, Finger action, float x, float y) {
  Input* in = Find();
  if (!in) {
    Log::Error("Input::InjectFinger: no engine is running");
    return;
  }
  if (fingerId < 0) {
    Log::Error("Input::InjectFinger: finger id {} is below 0", fingerId);
    return;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) {
    Log::Error("Input::InjectFinger: finger {} {} at ({}, {}) is not a screen position", fingerId,
               ActionName(action), x, y);
    return;
  }
  in->pendingFingers_.push_back({fingerId, action, {x, y}});
}

void Input::InjectKey(KeyCode key, bool down) {
  Input* in = Find();
  size_t i;
  if (!in || !KeyIndex(key, &i)) {
    Log::Error("Input::InjectKey: {}", in ? "not a key" : "no engine is running");
    return;
  }
  in->keys_.pending.emplace_back(i, down);
}

void Input::InjectGamepadButton(GamepadButton button, bool down) {
  Input* in = Find();
  size_t i;
  if (!in || !ButtonIndex(button, &i)) {
    Log::Error("Input::InjectGamepadButton: {}", in ? "not a button" : "no engine is running");
    return;
  }
  in->buttons_.pending.emplace_back(i, down);
}

void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
  Input* in = Find();
  auto i = static_cast<size_t>(axis);
  if (!in || i >= static_cast<size_t>(GamepadAxis::Count)) {
    Log::Error("Input::InjectGamepadAxis: {}", in ? "not an axis" : "no engine is running");
    return;
  }
  if (!std::isfinite(value)) {
    Log::Error("Input::InjectGamepadAxis: axis {} value {} is not a number", i, value);
    return;
  }
  const bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
  // Only the last value injected before a frame is seen, unlike keys, whose changes queue up. A
  // trigger at -0.3 becomes 0, a stick at 1.5 becomes 1.
  in->pendingAxes_[i] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

// Adds releases to the queues instead of clearing the state, so the game sees normal Canceled
// phases and key-up frames.
void Input::ReleaseAll() {
  Input* in = Find();
  if (!in) return;
  // Every finger that is down once the waiting events are applied.
  std::vector<std::pair<int, Vector2>> live;
  for (const FingerState& f : in->fingers_)
    if (f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled)
      live.emplace_back(f.touch.fingerId, f.touch.position);
  // Replays the queue on the copy by the rules of ApplyFingerEvents: a second Down counts as a
  // move, and a Move of a finger that is not down is ignored. A finger with Down and Up both
  // waiting needs no Cancel.
  for (const FingerEvent& e : in->pendingFingers_) {
    auto it = std::find_if(live.begin(), live.end(), [&](auto& l) { return l.first == e.id; });
    if (e.action == Finger::Up || e.action == Finger::Cancel) {
      if (it != live.end()) live.erase(it);
    } else if (it != live.end()) {
      it->second = e.position;
    } else if (e.action == Finger::Down) {
      live.emplace_back(e.id, e.position);
    }
  }
  // Canceled at the last known position, so that the cancel itself adds no movement.
  for (auto& [id, position] : live) in->pendingFingers_.push_back({id, Finger::Cancel, position});
  // Waiting presses are turned into releases too, or they would set a key again after the focus
  // was lost. BeginFrame drops the surplus ones as releases of something not held.
  auto letGo = [](auto& sw) {
    for (size_t i = 0; i < sw.held.size(); ++i)
      if (sw.held[i]) sw.pending.emplace_back(i, false);
    for (auto& [i, press] : sw.pending) press = false;
  };
  letGo(in->keys_);
  letGo(in->buttons_);
  std::fill(std::begin(in->pendingAxes_), std::end(in->pendingAxes_), 0.0f);
}

// The match is exact, case included, and *action is left as it was on failure.
bool Input::ParseFingerAction(std::string_view text, Finger* action) {
  for (Finger a : {Finger::Down, Finger::Move, Finger::Up, Finger::Cancel})
    if (text == ActionName(a)) {
      *action = a;
      return true;
    }
  return false;
}

}  // namespace engine
