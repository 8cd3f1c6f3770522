/*
 * Turns touches, device axes and scripted values into one stick value a frame and moves the knob
 * to match. Refresh does this from an input-phase handler that exists between OnEnable and
 * OnDisable: it follows the claimed finger or claims a new one, then takes the first source that
 * applies, scripted hold, finger, devices, or zero. A finger's position passes through the disc
 * clamp and the dead zone, device axes through the clamp alone, and a scripted hold through
 * neither. The result lands in value_, which PlaceHandle reads, so the knob is placed last.
 */
#include "platform/joystick/Joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UISystem.h"

namespace joystick {

using engine::Input;
using engine::RectTransform;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;

namespace {

// Shortens without turning: (1, 1) has length 1.41 and comes back as about (0.71, 0.71). Shorter
// vectors, zero included, pass unchanged, so nothing is divided by zero.
Vector2 ClampToDisc(Vector2 v) {
  const float len = v.Length();
  return len > 1 ? v / len : v;
}

}  // namespace

void Joystick::OnEnable() {
  // The input system's own handler must come first, so that ours sees this frame's touches.
  Input::Find();
  // The handler captures this, so it must be removed while the object still exists; the id is kept
  // for that, with 0 meaning none is registered.
  phaseHandler_ =
      engine::Engine::Current().AddPhaseHandler(engine::Phase::Input, [this] { Refresh(); });
}

// Lets go of the finger and centres the knob, since no Refresh will run to do it while disabled.
// The scripted hold is kept, so it applies again from the first Refresh after enabling.
void Joystick::OnDisable() {
  if (phaseHandler_) engine::Engine::Current().RemovePhaseHandler(phaseHandler_);
  phaseHandler_ = 0;
  finger_ = -1;
  value_ = {};
  if (RectTransform* zone = GetComponent<RectTransform>()) PlaceHandle(*zone);
}

void Joystick::SetScriptedHold(float h, float v) {
  // Tested before the range, because NaN fails every comparison and would slip past the clamp
  // below.
  if (!std::isfinite(h) || !std::isfinite(v)) {
    engine::Log::Error("Joystick \"{}\": scripted hold ({}, {}) is not a pair of numbers",
                       gameObject().name, h, v);
    return;
  }
  if (h < -1 || h > 1 || v < -1 || v > 1) {
    engine::Log::Warning("Joystick \"{}\": scripted hold ({}, {}) is outside -1..1; clamped",
                         gameObject().name, h, v);
    h = engine::Clamp(h, -1, 1);
    v = engine::Clamp(v, -1, 1);
  }
  if (h == 0 && v == 0) {
    ReleaseScriptedHold();
    return;
  }
  scripted_ = true;
  // As given, not cut to the disc: a script that says (1, 1) reads back (1, 1).
  scriptedValue_ = {h, v};
  // Readers in this very frame see the hold at once, as they would a finger from the next.
  value_ = scriptedValue_;
}

void Joystick::ReleaseScriptedHold() {
  scripted_ = false;
  scriptedValue_ = {};
  // With a finger down, value_ keeps the scripted value until the next Refresh replaces it with
  // the finger's; without one it drops to zero at once.
  if (finger_ < 0) value_ = {};
}

Vector2 Joystick::ApplyDeadZone(Vector2 raw) const {
  // The 0.99 ceiling keeps the divisor 1 - dz above zero, and a setting that is not finite falls
  // back to 0.1.
  const float dz = std::isfinite(deadZone) ? engine::Clamp(deadZone, 0, 0.99f) : 0.1f;
  const float len = raw.Length();
  // The second test matters when the dead zone is 0: it stops a centred finger from dividing by a
  // zero length below.
  if (len <= dz || len <= 1e-6f) return {};
  // With a dead zone of 0.1, a length of 0.55 becomes 0.45 / 0.9 = 0.5 and a length of 1 stays 1,
  // so the value grows from 0 at the zone's edge without a jump.
  const float stretched = std::min(1.0f, (len - dz) / (1 - dz));
  return raw * (stretched / len);
}

Vector2 Joystick::FingerValue(RectTransform& zone, Vector2 screenPoint) const {
  Vector2 local;
  if (!RectTransform::ScreenPointToLocalPointInRectangle(zone, screenPoint, &local)) return {};
  const engine::Rect r = zone.rect();
  float range = handleRange;
  if (!(range > 0)) range = std::min(r.width, r.height) / 2;
  // Still not positive means an empty rectangle; it reads as centred rather than dividing by zero.
  // On a 320 square the range is 160, so a finger 80 right of centre gives 0.5 here and about 0.44
  // after a 0.1 dead zone.
  if (!(range > 0)) return {};
  return ApplyDeadZone(ClampToDisc((local - r.center()) / range));
}

bool Joystick::TryClaim(RectTransform& zone) {
  auto* ui = engine::Engine::Current().FindSystem<engine::UISystem>();
  for (const Touch& t : Input::touches()) {
    // A touch is claimed only in the frame it lands, so a finger sliding in from outside never
    // takes the joystick.
    if (t.phase != TouchPhase::Began) continue;
    if (!RectTransform::RectangleContainsScreenPoint(zone, t.position)) continue;
    // A button drawn over the zone keeps its finger.
    if (ui) {
      engine::Graphic* hit = ui->Raycast(t.position);
      // A hit on the joystick itself or on something below it in the hierarchy does not block the
      // claim; a hit on anything else passes this touch over and tries the next.
      if (hit && !hit->transform().IsChildOf(&transform()) && &hit->transform() != &transform())
        continue;
    }
    finger_ = t.fingerId;
    return true;
  }
  return false;
}

void Joystick::Refresh() {
  if (!isActiveAndEnabled()) return;
  RectTransform* zone = GetComponent<RectTransform>();
  if (!zone) {
    // The flag keeps this to one message per joystick instead of one a frame.
    if (!warnedNoRect_) {
      engine::Log::Error(
          "Joystick \"{}\": its object has no RectTransform, so no finger can reach it; keys "
          "and the stick still steer",
          gameObject().name);
      warnedNoRect_ = true;
    }
  }

  Vector2 fingerValue;
  if (zone) {
    if (finger_ >= 0) {
      bool found = false;
      for (const Touch& t : Input::touches()) {
        if (t.fingerId != finger_) continue;
        found = true;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
          finger_ = -1;
        } else {
          fingerValue = FingerValue(*zone, t.position);
        }
        break;
      }
      // A finger that vanished from the list without an end phase is dropped too, or the joystick
      // would stay held with nobody touching it.
      if (!found) finger_ = -1;
    }
    // A finger that lifts and another that lands in one frame: the new one takes over at once.
    if (finger_ < 0 && TryClaim(*zone)) {
      // TryClaim sets only the id, so the position is read here; otherwise the first frame of a
      // hold would read zero.
      for (const Touch& t : Input::touches())
        if (t.fingerId == finger_) fingerValue = FingerValue(*zone, t.position);
    }
  }

  // The finger is tracked above even during a scripted hold, so it can take over as soon as the
  // hold is released.
  if (scripted_) {
    value_ = scriptedValue_;
  } else if (finger_ >= 0) {
    value_ = fingerValue;
  } else if (readDevices) {
    value_ = ClampToDisc({Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")});
  } else {
    value_ = {};
  }
  if (zone) PlaceHandle(*zone);
}

void Joystick::PlaceHandle(RectTransform& zone) {
  RectTransform* knob = handle.get();
  if (!knob) return;
  const engine::Rect r = zone.rect();
  // The same range rule as in FingerValue, so a value of length 1 puts the knob exactly at full
  // deflection. The knob follows the value after the dead zone, so inside that zone it rests at
  // the centre.
  float range = handleRange;
  if (!(range > 0)) range = std::min(r.width, r.height) / 2;
  knob->SetAnchoredPosition(value_ * range);
}

Joystick* Joystick::Create(engine::Transform& canvasParent, Vector2 anchoredPosition, float size) {
  engine::Engine& e = engine::Engine::Current();
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* base = e.CreateGameObject("Joystick", &canvasParent);
  auto* rt = base->AddComponent<RectTransform>();
  // Anchored to the parent's bottom-left corner with a central pivot, so anchoredPosition is where
  // the middle of the base lies.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({size, size});
  rt->SetAnchoredPosition(anchoredPosition);
  auto* ring = base->AddComponent<engine::Image>(engine::Color{1, 1, 1, 0.25f});
  // A corner radius of half the side turns the square into a disc; the knob does the same with
  // 0.21 for its 0.42 side.
  ring->SetCornerRadius(size / 2);

  engine::GameObject* knobObj = e.CreateGameObject("Handle", &base->transform());
  auto* knob = knobObj->AddComponent<RectTransform>();
  knob->SetSizeDelta({size * 0.42f, size * 0.42f});
  auto* knobImage = knobObj->AddComponent<engine::Image>(engine::Color{1, 1, 1, 0.7f});
  knobImage->SetCornerRadius(size * 0.21f);
  // The knob is drawn over the base; touches go to the base either way.
  knobImage->SetRaycastTarget(false);

  auto* j = base->AddComponent<Joystick>();
  j->handle = knob;
  return j;
}

void Joystick::Describe(engine::TypeBuilder<Joystick>& t) {
  t.Op("SetScriptedHold", &Joystick::SetScriptedHold)
      .Op("ReleaseScriptedHold", &Joystick::ReleaseScriptedHold)
      .Getter("horizontal", [](const Joystick& j) { return j.Horizontal(); })
      .Getter("vertical", [](const Joystick& j) { return j.Vertical(); })
      .Getter("fingerId", [](const Joystick& j) { return j.fingerId(); })
      .Field("deadZone", &Joystick::deadZone)
      .Field("handleRange", &Joystick::handleRange)
      .Field("handle", &Joystick::handle)
      .Field("readDevices", &Joystick::readDevices)
      .Getter("scriptedHold", [](const Joystick& j) { return j.hasScriptedHold(); });
}

}  // namespace joystick
