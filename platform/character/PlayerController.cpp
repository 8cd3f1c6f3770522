/*
 * Turns stick, keys or gamepad into a world-space move and hands it to the ThirdPersonCharacter.
 * Update reads the input into move_ and jump_, sets the pace and feeds the animator; FixedUpdate
 * passes both on. In between, pushing_, lag_, pushAngle_ and cameraTurned_ remember the frame a
 * held push is read in, so that a camera swinging by itself doesn't bend the walk. ReadMove is the
 * one place that changes those four.
 */
#include "platform/character/PlayerController.h"

#include <cmath>

#include "platform/character/ThirdPersonCharacter.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/Rigidbody.h"
#include "platform/engine/render/Camera.h"

namespace character {

using engine::Input;
using engine::Vector3;

void PlayerController::Awake() {
  if (!GetComponent<ThirdPersonCharacter>()) gameObject().AddComponent<ThirdPersonCharacter>();
}

void PlayerController::Start() {
  playerInitialPosition = &transform();
}

ThirdPersonCharacter* PlayerController::characterKit() const {
  return GetComponent<ThirdPersonCharacter>();
}

void PlayerController::SetPointer(bool status) {
  if (engine::Transform* p = pointer.get()) p->gameObject().SetActive(status);
}

engine::Transform* PlayerController::GetCurrentPlayer() {
  // A hook that is unset or returns null falls back to this character, so the result is not null.
  if (currentPlayer) {
    if (engine::Transform* t = currentPlayer()) return t;
  }
  return &transform();
}

void PlayerController::FreezePosition(bool status) {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    engine::Log::Warning("PlayerController \"{}\": FreezePosition({}) with no Rigidbody to hold",
                         gameObject().name, status);
    return;
  }
  body->SetConstraints(status ? engine::RigidbodyConstraints::FreezePosition
                              : engine::RigidbodyConstraints::None);
}

void PlayerController::TurnPointer() {
  engine::Transform* p = pointer.get();
  engine::Transform* target = checkPoint.get();
  if (!p || !target) return;
  p->LookAt(target->position());
  // The arrow model lies flat; only its heading follows the target.
  const Vector3 e = p->eulerAngles();
  // LookAt also tilts the arrow towards a higher or lower target; that pitch is overwritten with
  // 90.
  p->SetEulerAngles({90, e.y, e.z});
}

float PlayerController::FrameLag() const {
  if (!pushing_) return 0;
  // A turn of the camera since the last read counts at once, as it will at the next read.
  return lag_ - std::remainder(static_cast<float>(CameraTurned() - cameraTurned_), 360.0f);
}

Vector3 PlayerController::walkForward() const {
  Vector3 forward = Vector3::forward();
  if (const engine::Camera* cam = engine::Camera::main()) {
    Vector3 f = cam->transform().forward();
    f.y = 0;
    // A camera looking straight down or up has no heading on the ground. The zero vector then
    // makes a forward push do nothing, where normalizing would divide by almost zero.
    forward = f.Length() > 0.00001f ? f.Normalized() : Vector3{};
  }
  return engine::Quaternion::AngleAxis(FrameLag(), Vector3::up()) * forward;
}

Vector3 PlayerController::walkRight() const {
  Vector3 right = Vector3::right();
  if (const engine::Camera* cam = engine::Camera::main()) right = cam->transform().right();
  return engine::Quaternion::AngleAxis(FrameLag(), Vector3::up()) * right;
}

namespace {
constexpr float kThumbAtRest = 0.05f;
float StickAngle(float h, float v) {
  // With h given first, up is 0 degrees and right is 90, the same sense as a yaw.
  return std::atan2(h, v) * engine::kRad2Deg;
}
}  // namespace

bool PlayerController::ReadsAlongTheCamera(float h, float v) const {
  if (std::sqrt(h * h + v * v) < kThumbAtRest) return true;
  // The remainder measures the short way round: a thumb going from 170 to -170 degrees has swung
  // 20, not 340, and keeps its frame. A swing from 0 to 70 passes the limit and takes a new one.
  return !pushing_ ||
         std::fabs(std::remainder(StickAngle(h, v) - pushAngle_, 360.0f)) > kFreshPushDegrees;
}

Vector3 PlayerController::ReadMove() {
  float h = 0, v = 0;
  // Refused controls leave h and v at zero, which counts as a thumb at rest: the move is zero and
  // a held push ends.
  if (!controlsAllowed || controlsAllowed()) {
    if (const joystick::Joystick* j = joystick.get()) {
      h = j->Horizontal();
      v = j->Vertical();
    } else {
      h = Input::GetAxis("Horizontal");
      v = Input::GetAxis("Vertical");
    }
  }
  const double turned = CameraTurned();
  // A thumb back at the middle ends the push; the next one starts from the camera again.
  if (std::sqrt(h * h + v * v) < kThumbAtRest) {
    pushing_ = false;
    lag_ = 0;
  } else if (ReadsAlongTheCamera(h, v)) {
    pushing_ = true;
    lag_ = 0;
    // Stored just when a frame is taken, not at each read, so a slow swing adds up and also passes
    // the limit in the end.
    pushAngle_ = StickAngle(h, v);
  } else {
    lag_ -= std::remainder(static_cast<float>(turned - cameraTurned_), 360.0f);
  }
  // Belongs between the lag update, which needs the old value, and walkForward and walkRight,
  // whose FrameLag would otherwise subtract the same turn a second time.
  cameraTurned_ = turned;
  return walkForward() * v + walkRight() * h;
}

void PlayerController::Update() {
  TurnPointer();
  move_ = ReadMove();
  const bool accepted = !controlsAllowed || controlsAllowed();
  // Latched rather than assigned: the press shows for one frame, and several frames may pass
  // before a fixed step takes it.
  if (accepted && (Input::GetKeyDown(engine::KeyCode::Space) ||
                   Input::GetButtonDown(engine::GamepadButton::South)))
    jump_ = true;

  const float pace = allowWalk ? kWalkPace : kRunPace;
  if (ThirdPersonCharacter* kit = characterKit()) kit->speedFactor = pace;
  // The animator gets the full pace for any push above the threshold, however slight, and not the
  // stick's deflection.
  const bool moving = move_.Length() > 1e-4f;
  if (auto* a = gameObject().GetComponentInChildren<engine::Animator>())
    a->SetFloat("Forward", moving ? pace : 0.0f);
}

void PlayerController::FixedUpdate() {
  ThirdPersonCharacter* kit = characterKit();
  if (!kit) return;
  kit->Move(move_, false, jump_);
  // When several fixed steps fall in one frame they repeat the same move_, but the first one uses
  // up the jump.
  jump_ = false;
}

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& t) {
  t.Op("SetPointer", &PlayerController::SetPointer)
      .Op("FreezePosition", &PlayerController::FreezePosition)
      .Op("GetCurrentPlayer", &PlayerController::GetCurrentPlayer)
      .Field("pointer", &PlayerController::pointer)
      .Field("checkPoint", &PlayerController::checkPoint)
      .Field("allowWalk", &PlayerController::allowWalk)
      .Field("playerInitialPosition", &PlayerController::playerInitialPosition)
      .Field("joystick", &PlayerController::joystick)
      .Getter("moveX", [](const PlayerController& p) { return p.moveVector().x; })
      .Getter("moveZ", [](const PlayerController& p) { return p.moveVector().z; });
}

}  // namespace character
