/*
 * Plays the race by itself, one step per call, through the inputs a player has: the joystick, a
 * look finger, and the vehicle's buttons or held input. Drive reads the current checkpoint, picks
 * waiting, walking or driving, clears the per-goal state when the goal changes, and hands over to
 * Look, Walk or DriveVehicle. An empty string means all is well; other text is the failure to
 * report. The steps record position, aim and controls as they go, so Where and Stuck can describe
 * them. Check then compares the push that Walk asked for with how the cook moved.
 */
#include "tests/race/Autopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "game/play/CheckPoint.h"
#include "game/play/GameManager.h"
#include "game/play/LevelManager.h"
#include "game/play/UIManager.h"
#include "game/world/GameModels.h"
#include "game/world/SettingManager.h"
#include "game/world/VehicleController.h"
#include "platform/bikekit/BikeController.h"
#include "platform/carkit/ArcadeHandling.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DriveInput.h"
#include "platform/character/PlayerController.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/joystick/Joystick.h"
#include "platform/navigator/RouteGuide.h"
#include "platform/rig/FreeLookRig.h"

namespace race {

using engine::Vector2;
using engine::Vector3;
using State = game::CheckPoint::State;

namespace {

// The look finger: it goes down mid-screen, where no panel is, and drags sideways.
constexpr int kLookFinger = 7;
// Only x changes during a drag; y stays at this height from press to lift.
constexpr Vector2 kLookSpot{960, 540};
constexpr float kLookDrag = 20;

// Drops the height, so planning and distances work on the ground plane and slopes or pivot heights
// don't count.
Vector3 Flat(Vector3 v) {
  return {v.x, 0, v.z};
}
float FlatDistance(Vector3 a, Vector3 b) {
  return Flat(a - b).Length();
}

const char* StateName(State s) {
  switch (s) {
    case State::PICK_ITEM:
      return "PICK_ITEM";
    case State::DROP_ITEM_IN_BOX:
      return "DROP_ITEM_IN_BOX";
    case State::DRIVE_VEHICLE:
      return "DRIVE_VEHICLE";
    case State::DELIVER_ITEM:
      return "DELIVER_ITEM";
    case State::ITEM_DELIVERED:
      return "ITEM_DELIVERED";
  }
  // Reached only by a value outside the listed states, so a message can still be built from it.
  return "?";
}

// Climbs the parents and puts each name in front, giving "Root/Body/Wheel" for a wheel two levels
// down.
std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name;
  for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

std::string At(Vector3 p) {
  return fmt::format("({:.2f}, {:.2f})", p.x, p.z);
}

// Gives the checkpoint's footprint as half sizes along world x and z. Without a BoxCollider it is
// a 1 by 1 box around the object's position, so both halves are 0.5.
GroundBox BoxOf(const engine::GameObject& point) {
  GroundBox box;
  box.centre = Flat(point.transform().position());
  Vector3 size{1, 1, 1};
  if (auto* volume = point.GetComponent<engine::BoxCollider>()) {
    size = engine::Vector3::Scale(volume->size(), point.transform().lossyScale());
    box.centre = Flat(point.transform().TransformPoint(volume->center()));
  }
  // A mirrored object has a negative scale; the absolute value keeps the half sizes from going
  // below zero.
  box.halfX = std::fabs(size.x) / 2;
  box.halfZ = std::fabs(size.z) / 2;
  return box;
}

// Heading in degrees, 0 along +z, 90 along +x.
float Heading(Vector3 forward) {
  // The arguments are x then z, so +x gives 90. For -x atan2 gives -90, which becomes 270.
  float h = std::atan2(forward.x, forward.z) * engine::kRad2Deg;
  return h < 0 ? h + 360 : h;
}

// A point on a polyline: the segment it lies on and how far along the whole line it is.
struct OnLine {
  size_t segment = 0;
  float along = 0;
  Vector3 point;
  float offset = 0;  // distance from the projected position
};

// Distance along the line at each point, starting from 0: points (0, 0), (3, 0), (3, 4) give 0, 3,
// 7. Project and PointAt need the list made from the same points they are given.
std::vector<float> Cumulative(const std::vector<Vector3>& pts) {
  std::vector<float> cum(pts.size(), 0);
  for (size_t i = 1; i < pts.size(); ++i) cum[i] = cum[i - 1] + FlatDistance(pts[i], pts[i - 1]);
  return cum;
}

// Finds the nearest point of the line by trying each segment. On a tie the earlier segment wins.
// With fewer than two points nothing is tried and the offset stays at the largest float.
OnLine Project(const std::vector<Vector3>& pts, const std::vector<float>& cum, Vector3 p) {
  OnLine best;
  best.offset = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vector3 a = Flat(pts[i]), d = Flat(pts[i + 1] - pts[i]);
    const float len2 = Vector3::Dot(d, d);
    // The clamp keeps the foot of the perpendicular between the segment's ends. Two points on the
    // same spot would divide by zero, so such a segment counts as its start.
    const float t = len2 > 1e-6f ? std::clamp(Vector3::Dot(Flat(p) - a, d) / len2, 0.0f, 1.0f) : 0;
    const Vector3 q = a + d * t;
    const float off = FlatDistance(p, q);
    if (off < best.offset) best = {i, cum[i] + t * std::sqrt(len2), q, off};
  }
  return best;
}

// The reverse of Project: on the line with distances 0, 3, 7, along 5 is halfway down the second
// segment, at (3, 2). Anything past the end gives the last point. The list must not be empty.
Vector3 PointAt(const std::vector<Vector3>& pts, const std::vector<float>& cum, float along) {
  if (along >= cum.back()) return Flat(pts.back());
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    if (along > cum[i + 1]) continue;
    const float len = cum[i + 1] - cum[i];
    const float t = len > 1e-6f ? (along - cum[i]) / len : 0;
    return Flat(pts[i] + (pts[i + 1] - pts[i]) * t);
  }
  return Flat(pts.back());
}

}  // namespace

// Zero inside the box, otherwise the distance to its nearest edge or corner. With half sizes of 1,
// a point 4 and 5 away from the centre along the axes is 3 and 4 outside, so 5 in all.
float GroundBox::DistanceTo(Vector3 p) const {
  const float dx = std::max(0.0f, std::fabs(p.x - centre.x) - halfX);
  const float dz = std::max(0.0f, std::fabs(p.z - centre.z) - halfZ);
  return std::sqrt(dx * dx + dz * dz);
}

// --- clearance ---

engine::Collider* Clearance::Cast(Vector3 origin, Vector3 dir, float length,
                                  float* distance) const {
  // Ground covered so far by earlier steps; it is added to the last hit, so the reported distance
  // counts from the origin.
  float travelled = 0;
  // The body's own shape is stepped into: a ray that starts inside a shape does not see it.
  for (int i = 0; i < 4 && travelled < length; ++i) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin + dir * travelled, dir, length - travelled, &hit, false))
      return nullptr;
    const engine::GameObject& owner = hit.collider->gameObject();
    // Child objects count as the body too, since its colliders may sit on them.
    const bool mine =
        self_ && (&owner == self_ || owner.transform().IsChildOf(&self_->transform()));
    if (!mine) {
      if (distance) *distance = travelled + hit.distance;
      return hit.collider;
    }
    // Restarts just beyond the surface that was hit, so the next ray doesn't meet the same surface
    // again.
    travelled += hit.distance + 0.02f;
  }
  return nullptr;
}

// Tests whether a body of this radius can go straight from a to b, with three parallel rays: the
// middle and both sides. Each runs one radius past the end to leave room for the body's front; at
// radius 0.35 a 0.5 m move casts 0.85 m.
bool Clearance::Clear(Vector3 a, Vector3 b) const {
  Vector3 d = Flat(b - a);
  const float len = d.Length();
  if (len < 1e-4f) return true;
  const Vector3 u = d / len;
  const Vector3 n{-u.z, 0, u.x};
  for (float side : {0.0f, 1.0f, -1.0f})
    if (Cast(Flat(a) + n * (side * radius_), u, len + radius_, nullptr)) return false;
  return true;
}

// Casts a single ray along the middle, going on for reach beyond the target, and names what it
// meets. Stuck uses it to say what is in the way.
engine::Collider* Clearance::FirstSolid(Vector3 from, Vector3 to, float reach,
                                        float* distance) const {
  Vector3 d = Flat(to - from);
  const float len = d.Length();
  if (len < 1e-4f) return nullptr;
  return Cast(Flat(from), d / len, len + reach, distance);
}

// --- planning on foot ---

std::vector<Vector3> PlanWalk(Vector3 from, const GroundBox& goal, const Clearance& clear,
                              float cell, float margin) {
  from = Flat(from);
  // A radius of 0.35 with a margin of 0.05 gives 0.30: the body must be at least 0.05 into the
  // box, not just touching its edge.
  const float reach = clear.radius() - margin;  // overlap needed for the trigger to fire
  // The body already overlaps the box, so no search is needed and the plan leads on to the middle.
  if (goal.DistanceTo(from) < reach) return {goal.centre};
  // Room around the start and the box, so that the search can also go round an obstacle that lies
  // between or behind them.
  const float pad = 6;
  const float minX = std::min(from.x, goal.centre.x - goal.halfX) - pad;
  const float maxX = std::max(from.x, goal.centre.x + goal.halfX) + pad;
  const float minZ = std::min(from.z, goal.centre.z - goal.halfZ) - pad;
  const float maxZ = std::max(from.z, goal.centre.z + goal.halfZ) + pad;
  // The cap bounds the work: at most 400 cells a side, which spans 199.5 m with 0.5 m cells and
  // 99.75 m with 0.25 m cells.
  const int nx = std::min(400, static_cast<int>(std::ceil((maxX - minX) / cell)) + 1);
  const int nz = std::min(400, static_cast<int>(std::ceil((maxZ - minZ) / cell)) + 1);
  const int count = nx * nz;
  auto centre = [&](int i) { return Vector3{minX + (i % nx) * cell, 0, minZ + (i / nx) * cell}; };
  const int sx = std::clamp(static_cast<int>(std::lround((from.x - minX) / cell)), 0, nx - 1);
  const int sz = std::clamp(static_cast<int>(std::lround((from.z - minZ) / cell)), 0, nz - 1);
  const int start = sz * nx + sx;
  // The start cell stands for the true position rather than its grid point, so the first move is
  // tested from where the body really is.
  auto pos = [&](int i) { return i == start ? from : centre(i); };

  std::vector<float> cost(static_cast<size_t>(count), std::numeric_limits<float>::max());
  std::vector<int> parent(static_cast<size_t>(count), -1);
  std::vector<char> closed(static_cast<size_t>(count), 0);
  using Item = std::pair<float, int>;
  // Smallest sum first, of the cost so far and the straight distance still left to the box.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  cost[static_cast<size_t>(start)] = 0;
  open.push({goal.DistanceTo(from), start});
  int reached = -1;
  while (!open.empty()) {
    const int cur = open.top().second;
    open.pop();
    // A cell is pushed again whenever a cheaper way to it turns up; the older entries stay in the
    // queue and are dropped here.
    if (closed[static_cast<size_t>(cur)]) continue;
    closed[static_cast<size_t>(cur)] = 1;
    const Vector3 p = pos(cur);
    if (goal.DistanceTo(p) < reach) {
      reached = cur;
      break;
    }
    const int cx = cur % nx, cz = cur / nx;
    for (int dz = -1; dz <= 1; ++dz) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int x = cx + dx, z = cz + dz;
        if (x < 0 || z < 0 || x >= nx || z >= nz) continue;
        const int nb = z * nx + x;
        if (closed[static_cast<size_t>(nb)]) continue;
        const float step = FlatDistance(p, centre(nb));
        const float g = cost[static_cast<size_t>(cur)] + step;
        // The cost is compared before the clearance because that test casts up to three rays.
        if (g >= cost[static_cast<size_t>(nb)]) continue;
        if (!clear.Clear(p, centre(nb))) continue;
        cost[static_cast<size_t>(nb)] = g;
        parent[static_cast<size_t>(nb)] = cur;
        open.push({g + goal.DistanceTo(centre(nb)), nb});
      }
    }
  }
  // The open cells ran out without reaching the box. Walk takes an empty plan as no way found.
  if (reached < 0) return {};
  std::vector<Vector3> cells;
  // Follows the parents back from the goal to the start, whose parent is -1; the reversal then
  // puts the start first.
  for (int i = reached; i >= 0; i = parent[static_cast<size_t>(i)]) cells.push_back(pos(i));
  std::reverse(cells.begin(), cells.end());
  // Pulled tight: from each kept point on to the farthest one in clear sight.
  std::vector<Vector3> out;
  size_t at = 0;
  while (at + 1 < cells.size()) {
    size_t far = at + 1;
    // Tries the farthest cell first and stops at the first one in clear sight. The very next cell
    // needs no test, since the search already cleared that step. The start itself is left out of
    // the result.
    for (size_t j = cells.size() - 1; j > at + 1; --j) {
      if (clear.Clear(cells[at], cells[j])) {
        far = j;
        break;
      }
    }
    out.push_back(cells[far]);
    at = far;
  }
  return out;
}

// --- the autopilot ---

Autopilot::Autopilot(game::GameManager& manager) : manager_(manager) {}

namespace {
// The panel's thumbs, by finger id, in the order of thumb_.
constexpr int kThumbFinger[4] = {11, 12, 13, 14};
const char* const kThumbButton[4] = {carkit::DriveInput::kLeft, carkit::DriveInput::kRight,
                                     carkit::DriveInput::kAccelerate, carkit::DriveInput::kBrake};
// Halfway between two opposite corners of the button. A missing button gives a point at negative
// coordinates, away from the panel's buttons.
Vector2 MiddleOf(engine::GameObject& panel, const char* button) {
  engine::Transform* t = panel.transform().Find(button);
  auto* rt = t ? t->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (!rt) return {-100, -100};
  const auto c = rt->worldCorners();
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}
}  // namespace

void Autopilot::LiftThumbs() {
  for (int i = 0; i < 4; ++i)
    if (thumb_[i]) {
      engine::Input::InjectFinger(kThumbFinger[i], engine::Input::Finger::Up, 0, 0);
      thumb_[i] = false;
    }
}

// Turns the wanted throttle and steer into four thumbs. With the wheel at 0.5 and 0.6 wanted, the
// right arrow goes down because 0.6 is above 0.56; at 0.55 it comes off, as 0.6 is below 0.61.
// Beyond 0.95 the arrow stays held whatever the wheel says. Throttle between -0.2 and 0.2 presses
// neither pedal.
void Autopilot::Press(engine::GameObject& panel, float throttle, float steer, float wheel) {
  // A thumb goes on an arrow while the wheel lags the wanted turn and comes off once it has
  // caught up, so a partial turn is a held arrow let go and pressed again.
  const bool want[4] = {
      steer < wheel - 0.06f || steer<-0.95f, steer> wheel + 0.06f || steer > 0.95f, throttle > 0.2f,
      throttle < -0.2f};
  // The order of want, kThumbFinger, kThumbButton and thumb_ must match: left, right, accelerate,
  // brake. Only a change sends an event, so a held thumb isn't pressed again.
  for (int i = 0; i < 4; ++i) {
    if (want[i] == thumb_[i]) continue;
    const Vector2 at = MiddleOf(panel, kThumbButton[i]);
    engine::Input::InjectFinger(kThumbFinger[i],
                                want[i] ? engine::Input::Finger::Down : engine::Input::Finger::Up,
                                at.x, at.y);
    thumb_[i] = want[i];
  }
}

// Releases everything the autopilot may be holding, so that no input carries over into another
// mode.
void Autopilot::LetGo() {
  LiftThumbs();
  if (fingerDown_)
    engine::Input::InjectFinger(kLookFinger, engine::Input::Finger::Up, fingerX_, kLookSpot.y);
  fingerDown_ = false;
  if (character::PlayerController* player = manager_.playerController.get())
    if (joystick::Joystick* stick = player->joystick.get())
      if (stick->hasScriptedHold()) stick->ReleaseScriptedHold();
  // Goes through all the vehicles, as the current one may no longer be the one that was being
  // driven.
  for (const auto& v : manager_.gameModels->vehicles) {
    if (!v) continue;
    if (auto* bike = v->GetComponent<bikekit::BikeController>()) bike->ReleaseInput();
    if (auto* van = v->GetComponent<carkit::CarController>()) van->ReleaseInput();
  }
  asked_ = false;
}

// Builds the description that the failure messages end with, from the values the last step stored.
// The mode decides which of them are meaningful.
std::string Autopilot::Where() const {
  std::string what = fmt::format("checkpoint {} ({}) at {}", checkpoint_, state_, At(goalCentre_));
  if (mode_ == Mode::Wait) return what + ", waiting for the game";
  what += fmt::format(", {} at {}", moverName_, At(moverAt_));
  if (mode_ == Mode::Walk) {
    if (next_ < plan_.size())
      what += fmt::format(", walking to waypoint {} of {} at {}", next_ + 1, plan_.size(),
                          At(plan_[next_]));
    what += fmt::format(", joystick ({:.2f}, {:.2f})", stick_.x, stick_.y);
  } else {
    what += fmt::format(
        ", heading {:.0f} deg at {:.1f} m/s, aiming at {}, throttle {:.2f}, steer {:.2f}", heading_,
        speed_, At(aim_), throttle_, steer_);
  }
  if (best_ < std::numeric_limits<float>::max())
    what += fmt::format(", at best {:.1f} m from it so far", best_);
  return what;
}

std::string Autopilot::Stuck(const char* what) const {
  std::string why = fmt::format("{} for {:.1f} s: {}", what, sinceBest_, Where());
  const engine::GameObject* self = nullptr;
  if (mode_ == Mode::Walk) self = manager_.gameModels->player.get();
  if (mode_ == Mode::Drive) self = manager_.vehicleController->currentVehicle.get();
  // Looks where the mover was heading: the next waypoint on foot, the aim point otherwise.
  const Vector3 towards = mode_ == Mode::Walk && next_ < plan_.size() ? plan_[next_] : aim_;
  float distance = 0;
  const Clearance probe(self, 0);
  if (engine::Collider* c = probe.FirstSolid(moverAt_, towards, 2, &distance))
    why += fmt::format("; in the way: \"{}\" {:.2f} m ahead", PathOf(c->gameObject()), distance);
  return why;
}

// Progress is measured against the best distance so far, and a gain must exceed the step to count.
// On foot with a best of 10 m, 9.8 changes nothing but 9.7 resets the clock. Small back-and-forth
// movement therefore still runs into the limit. The first call for a goal sets the best.
std::string Autopilot::TrackProgress(float remaining, double dt) {
  const float step = mode_ == Mode::Drive ? 1.0f : 0.25f;
  if (remaining < best_ - step) {
    best_ = remaining;
    sinceBest_ = 0;
    return {};
  }
  sinceBest_ += dt;
  if (sinceBest_ > kStuckSeconds) return Stuck("no progress");
  return {};
}

// The distance to the next waypoint plus the legs after it, so walking away from the goal around
// an obstacle still counts as progress.
float Autopilot::WalkLeft(Vector3 p) const {
  if (next_ >= plan_.size()) return FlatDistance(p, goalCentre_);
  float left = FlatDistance(p, plan_[next_]);
  for (size_t i = next_; i + 1 < plan_.size(); ++i) left += FlatDistance(plan_[i], plan_[i + 1]);
  return left;
}

std::string Autopilot::Drive(double dt) {
  game::LevelManager* levels = manager_.levelManager.get();
  game::CheckPoint* current = levels ? levels->CurrentCheckPoint() : nullptr;
  engine::GameObject* point = current ? current->checkPoint.get() : nullptr;
  engine::GameObject* cook = manager_.gameModels->player.get();
  engine::GameObject* vehicle = manager_.vehicleController->currentVehicle.get();

  Mode mode = Mode::Wait;
  if (point && point->activeInHierarchy()) {
    // Delivery is the only state that drives, and only once a bike or car controller is enabled.
    // Until then the mode stays at Wait.
    if (current->checkPointState == State::DELIVER_ITEM) {
      auto* bike = vehicle ? vehicle->GetComponent<bikekit::BikeController>() : nullptr;
      auto* van = vehicle ? vehicle->GetComponent<carkit::CarController>() : nullptr;
      if ((bike && bike->isActiveAndEnabled()) || (van && van->isActiveAndEnabled()))
        mode = Mode::Drive;
    } else if (cook && cook->activeInHierarchy() && manager_.settingManager->allowPlayerControls) {
      mode = Mode::Walk;
    }
  }

  const int index =
      levels && levels->CurrentRecord() ? levels->CurrentRecord()->currentCheckPoint : -1;
  const GroundBox goal = point ? BoxOf(*point) : GroundBox{};
  // A new mode, a new checkpoint, or a goal that moved by over 1 cm makes the old plan and the
  // progress figures worthless, so all of them start over.
  if (mode != mode_ || index != checkpoint_ || FlatDistance(goal.centre, goalCentre_) > 0.01f) {
    if (mode != mode_) LetGo();
    mode_ = mode;
    checkpoint_ = index;
    goalCentre_ = goal.centre;
    state_ = current ? StateName(current->checkPointState) : "none";
    plan_.clear();
    next_ = 0;
    best_ = std::numeric_limits<float>::max();
    sinceBest_ = 0;
    sinceReplan_ = 0;
    reversing_ = stalled_ = 0;
    // LetGo ran only if the mode changed; a new goal within the same mode can still find the look
    // finger down.
    if (fingerDown_)
      engine::Input::InjectFinger(kLookFinger, engine::Input::Finger::Up, fingerX_, kLookSpot.y);
    fingerDown_ = false;
    // With a swing set, each new walking goal begins with a look around before the first step.
    looking_ = mode == Mode::Walk && swing_ != 0;
    turned_ = 0;
    lookTime_ = 0;
  }

  if (mode == Mode::Wait) {
    waiting_ += dt;
    // waiting_ covers the present wait and is cleared once there is something to do; waited_ keeps
    // the total.
    waited_ += dt;
    if (waiting_ > kWaitSeconds)
      return fmt::format("nothing to do for {:.0f} s: {}", waiting_, Where());
    return {};
  }
  waiting_ = 0;
  if (mode == Mode::Walk) {
    walk_ += dt;
    if (looking_) return Look(dt);
    return Walk(*cook, goal, dt);
  }
  drive_ += dt;
  return DriveVehicle(*vehicle, goal, dt);
}

// Drags the look finger until the camera has turned by swing_, and only then lets walking begin.
// The first call just puts the finger down and notes the bearing; the turn is measured from the
// next call on.
std::string Autopilot::Look(double dt) {
  rig::FreeLookRig* rig =
      manager_.settingManager->playerCamera
          ? manager_.settingManager->playerCamera->GetComponent<rig::FreeLookRig>()
          : nullptr;
  if (!rig) return "no free-look rig on the walking camera: " + Where();
  moverAt_ = Flat(manager_.gameModels->player->transform().position());
  moverName_ = manager_.gameModels->player->name;
  if (!fingerDown_) {
    // A thumb on the joystick would keep the only finger on the screen from looking.
    if (joystick::Joystick* stick = manager_.playerController->joystick.get())
      if (stick->hasScriptedHold()) stick->ReleaseScriptedHold();
    asked_ = false;
    fingerX_ = kLookSpot.x;
    engine::Input::InjectFinger(kLookFinger, engine::Input::Finger::Down, fingerX_, kLookSpot.y);
    fingerDown_ = true;
    lastBearing_ = rig->horizontalValue();
    return {};
  }
  // Adds the change the short way round: going from 350 to 10 counts as +20 rather than -340.
  turned_ += std::remainder(rig->horizontalValue() - lastBearing_, 360.0f);
  lastBearing_ = rig->horizontalValue();
  // Compares sizes only, so a turn either way ends the drag.
  if (std::fabs(turned_) >= std::fabs(swing_)) {
    engine::Input::InjectFinger(kLookFinger, engine::Input::Finger::Up, fingerX_, kLookSpot.y);
    fingerDown_ = false;
    looking_ = false;
    return {};
  }
  lookTime_ += dt;
  if (lookTime_ > 3)
    return fmt::format(
        "a drag across the screen for {:.1f} s turned the walking camera {:.1f} "
        "of {:.0f} degrees: {}",
        lookTime_, turned_, swing_, Where());
  fingerX_ += swing_ > 0 ? kLookDrag : -kLookDrag;
  engine::Input::InjectFinger(kLookFinger, engine::Input::Finger::Move, fingerX_, kLookSpot.y);
  return {};
}

std::string Autopilot::Walk(engine::GameObject& cook, const GroundBox& goal, double dt) {
  character::PlayerController* player = manager_.playerController.get();
  joystick::Joystick* stick = player ? player->joystick.get() : nullptr;
  if (!stick) return "the cook has no joystick to walk with";
  const Vector3 p = Flat(cook.transform().position());
  moverAt_ = p;
  moverName_ = cook.name;
  const Clearance clear(&cook, 0.35f);

  sinceReplan_ += dt;
  // Plans at first, and again after 1.5 s without progress. The plan's own age must pass 1.5 s
  // too, or a stuck cook would be given a new plan on each call.
  if (plan_.empty() || (sinceBest_ > 1.5 && sinceReplan_ > 1.5)) {
    if (!plan_.empty()) ++replans_;
    plan_ = PlanWalk(p, goal, clear, 0.5f, 0.05f);
    // A finer grid may find a gap that the 0.5 m cells step over; it costs about four times the
    // cells, so it comes second.
    if (plan_.empty()) plan_ = PlanWalk(p, goal, clear, 0.25f, 0.05f);
    if (plan_.empty())
      return fmt::format(
          "no way on foot from {} into the checkpoint (box {} ± ({:.2f}, {:.2f})): {}", At(p),
          At(goal.centre), goal.halfX, goal.halfZ, Where());
    next_ = 0;
    sinceReplan_ = 0;
  }
  while (next_ + 1 < plan_.size() && FlatDistance(p, plan_[next_]) < 0.3f) ++next_;
  // At the end of the plan the body overlaps the box; on into its middle if the entry has not
  // counted yet.
  Vector3 target = plan_[next_];
  if (next_ + 1 == plan_.size() && FlatDistance(p, target) < 0.15f) target = goal.centre;
  Vector3 want = Flat(target - p);
  const float len = want.Length();
  // Already on the target, so there is no direction to divide out. The stick is centred, and
  // asked_ is cleared so that Check doesn't judge this frame.
  if (len < 1e-3f) {
    stick->SetScriptedHold(0, 0);
    stick_ = {};
    asked_ = false;
    return TrackProgress(WalkLeft(p), dt);
  }
  want = want / len;

  // The cook walks along the main camera's ground forward and its right, turned back by what
  // the camera has swung by itself during a held push (as a player's thumb keeps its way): the
  // values that give the wanted direction solve forward * v + right * h = want. A thumb swung far
  // from where the push began reads along the camera afresh, so that frame is solved for then.
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return "no main camera while walking: " + Where();
  std::string fault;
  auto solve = [&](Vector3 f, Vector3 r, float& h, float& v) {
    f = Flat(f);
    if (f.Length() < 1e-5f) {
      fault = "the main camera looks straight down while walking: " + Where();
      return false;
    }
    f = f.Normalized();
    // Zero when forward and right lie on one line, and then no mix of the two gives every
    // direction.
    const float det = f.x * r.z - f.z * r.x;
    if (std::fabs(det) < 1e-4f) {
      fault = fmt::format("the walking frame's forward {} and right {} do not span the ground: {}",
                          At(f), At(r), Where());
      return false;
    }
    // Solves the two equations by determinants. With forward along +z and right along +x, det is
    // -1 and the result is v = want.z and h = want.x.
    v = (want.x * r.z - want.z * r.x) / det;
    h = (f.x * want.z - f.z * want.x) / det;
    // Scales both by the same factor, so neither passes 1 and the direction is kept.
    const float biggest = std::max(std::fabs(h), std::fabs(v));
    if (biggest > 1) {
      h /= biggest;
      v /= biggest;
    }
    return true;
  };
  float h = 0, v = 0;
  if (!solve(player->walkForward(), player->walkRight(), h, v)) return fault;
  // Whether the push is read along the camera depends on the push itself, so it is solved in the
  // held frame first, then solved again along the camera if the player would read it that way.
  if (player->ReadsAlongTheCamera(h, v)) {
    if (!solve(camera->transform().forward(), camera->transform().right(), h, v)) return fault;
    if (!player->ReadsAlongTheCamera(h, v)) {
      // Neither frame gives the way: the thumb comes back to the middle for a frame, and the
      // next push reads along the camera.
      stick->SetScriptedHold(0, 0);
      stick_ = {};
      asked_ = false;
      return TrackProgress(WalkLeft(p), dt);
    }
  }
  stick->SetScriptedHold(h, v);
  stick_ = {h, v};
  // Kept for Check, which compares the cook's movement with this direction.
  wanted_ = want;
  asked_ = true;
  return TrackProgress(WalkLeft(p), dt);
}

// Call it after the game has handled the push that Walk set. It does nothing unless the last step
// was a walking push.
std::string Autopilot::Check() {
  if (mode_ != Mode::Walk || !asked_) return {};
  game::LevelManager* levels = manager_.levelManager.get();
  const int index =
      levels && levels->CurrentRecord() ? levels->CurrentRecord()->currentCheckPoint : -1;
  // The frame that reached the checkpoint may have started a sequence that takes the controls.
  if (index != checkpoint_ || !manager_.settingManager->allowPlayerControls) return {};
  const Vector3 moved = Flat(manager_.playerController->moveVector());
  const float len = moved.Length();
  const float along = len > 1e-4f ? Vector3::Dot(moved / len, wanted_) : 0;
  // Asks for nearly full length and a direction within about 11 degrees, since the cosine must be
  // at least 0.98.
  if (len < 0.9f || along < 0.98f)
    return fmt::format(
        "the joystick at ({:.2f}, {:.2f}) asked the cook to go along {} but it went along {} "
        "(length {:.2f}): {}",
        stick_.x, stick_.y, At(wanted_), At(moved), len, Where());
  return {};
}

// Steers along the route guide's way and sets the speed by what lies ahead. The vehicle must carry
// a bike or a car controller; Drive checks that before it chooses this mode.
std::string Autopilot::DriveVehicle(engine::GameObject& vehicle, const GroundBox& goal, double dt) {
  auto* bike = vehicle.GetComponent<bikekit::BikeController>();
  auto* van = vehicle.GetComponent<carkit::CarController>();
  const carkit::HandlingTuning& tuning = bike ? bike->tuning : van->tuning;
  const float speed = bike ? bike->speed() : van->speed();
  engine::GameObject* panel =
      bike ? manager_.uiManager->bikeControlPanel.get() : manager_.uiManager->carControlPanel.get();
  if (buttons_ && !panel) return "no control panel to drive by: " + Where();
  const int knocksNow = bike ? bike->state().bumps : van->state().bumps;
  // Adds only the rise since the last call. If the count drops, it is taken as the new base
  // without lowering the total.
  if (knocksNow > knocksSeen_) knocks_ += knocksNow - knocksSeen_;
  knocksSeen_ = knocksNow;
  // Every command goes through here, so throttle_ and steer_ hold the last one given, by buttons
  // or directly.
  auto hold = [&](float throttle, float steer) {
    throttle_ = throttle;
    steer_ = steer;
    if (buttons_)
      Press(*panel, throttle, steer, bike ? bike->state().steer : van->state().steer);
    else if (bike)
      bike->HoldInput(throttle, steer);
    else
      van->HoldInput(throttle, steer);
  };
  const Vector3 p = Flat(vehicle.transform().position());
  moverAt_ = p;
  moverName_ = vehicle.name;
  speed_ = speed;
  heading_ = Heading(vehicle.transform().forward());

  navigator::RouteGuide* guide = manager_.uiManager->navigator.get();
  if (!guide) return "no route guide to drive by: " + Where();
  // The guide's way starts where the vehicle is and runs to its nearest crossing; the road is
  // what is followed, so the way is taken from its first crossing on.
  std::vector<Vector3> way = guide->path();
  if (way.size() > 2) way.erase(way.begin());
  if (way.size() < 2) {
    // Brakes while there is no way to follow, and gives up after a second of it.
    hold(-1, 0);
    sinceBest_ += dt;
    if (sinceBest_ > 1) return "the route guide shows no way: " + Where();
    return {};
  }
  const std::vector<float> cum = Cumulative(way);
  const OnLine on = Project(way, cum, p);
  const float total = cum.back();
  // Being off the way counts as extra distance: 100 m in all, 40 m along and 3 m aside leaves 63
  // m.
  const float left = total - on.along + on.offset;

  const Vector3 fwd = carkit::FlatForward(vehicle.transform());
  const Vector3 right = carkit::RightOf(fwd);
  // Looks farther ahead at speed: 5 m when standing, 9 m at 10 m/s, and 14 m from about 18 m/s.
  const float lookahead = std::clamp(3 + 0.6f * std::fabs(speed), 5.0f, 14.0f);
  aim_ = PointAt(way, cum, on.along + lookahead);
  // Once the aim point lies in the box and the vehicle is near, it heads for the middle instead of
  // the end of the way.
  if (goal.DistanceTo(aim_) < 0.01f && goal.DistanceTo(p) < lookahead) aim_ = goal.centre;
  const Vector3 to = aim_ - p;
  const float distance = std::max(0.5f, to.Length());
  // The angle from the vehicle's forward to the aim point, positive to the right. The distance
  // above is at least 0.5, so the curvature below stays bounded close to the aim.
  const float alpha = std::atan2(Vector3::Dot(to, right), Vector3::Dot(to, fwd));

  // Pure pursuit: the arc through the aim point, and the share of the full-lock turn rate that
  // drives it at this speed.
  const float curvature = 2 * std::sin(alpha) / distance;
  const float fullLock = carkit::FullLockTurnRate(tuning, std::max(1.0f, std::fabs(speed)));
  // A curvature of 0.1 at 10 m/s needs a turn rate of 1; if full lock gives 2, the wheel goes to
  // 0.5. The lower limits avoid dividing by almost nothing at a crawl.
  float steer = std::clamp(curvature * std::max(1.0f, std::fabs(speed)) / std::max(0.05f, fullLock),
                           -1.0f, 1.0f);
  // Far off the way's heading (leaving the parking bay, a crossing behind) the arc through a
  // distant aim point would swing wide over the pavement: the wheel goes over all the way.
  if (std::fabs(alpha) > 0.6f) steer = alpha > 0 ? 1.0f : -1.0f;

  // The speed the way ahead allows: each corner by how sharp it is, the end slow enough to stop
  // soon after the box, a wide look off the way while swinging onto it.
  const float braking = 6;
  float wanted = tuning.maxSpeed;
  // The highest speed from which braking still gets down to "at" within the distance: 4 m/s in 12
  // m allows sqrt(16 + 144), about 12.6 m/s. The lowest of all the limits wins.
  auto allow = [&](float at, float distanceTo) {
    wanted = std::min(wanted, std::sqrt(at * at + 2 * braking * std::max(0.0f, distanceTo)));
  };
  allow(4, left);
  // The corners ahead; while the vehicle is still off the segment it projects onto (short of
  // the way's first crossing, or cutting a corner), the segment's start is one of them.
  std::vector<Vector3> ahead{p};
  const size_t first = on.offset > 2 ? on.segment : on.segment + 1;
  for (size_t i = first; i < way.size(); ++i) ahead.push_back(Flat(way[i]));
  float run = 0;
  for (size_t i = 1; i + 1 < ahead.size(); ++i) {
    const Vector3 in = ahead[i] - ahead[i - 1], out = ahead[i + 1] - ahead[i];
    // Added before the skips below, so that the distance to later corners stays right.
    run += in.Length();
    if (in.Length() < 1e-3f || out.Length() < 1e-3f) continue;
    const float turn =
        std::acos(std::clamp(Vector3::Dot(in.Normalized(), out.Normalized()), -1.0f, 1.0f));
    if (turn < 0.2f) continue;
    // A right angle gives 8 m/s and a 45 degree turn about 11.3. Bends under 0.2 rad, about 11
    // degrees, set no limit.
    const float cornerSpeed = std::clamp(8 * std::sqrt(engine::kPi / 2 / turn), 4.0f, 14.0f);
    allow(cornerSpeed, run);
  }
  if (std::fabs(alpha) > 0.5f) wanted = std::min(wanted, 6.0f);

  // Backing off whatever stopped the vehicle, then on.
  if (reversing_ > 0) {
    // Backs up with the wheel turned the other way. Progress is still tracked, so backing off
    // again and again ends as stuck.
    reversing_ -= dt;
    hold(-1, -steer);
    return TrackProgress(left, dt);
  }
  // throttle_ is still the command from the call before: power was asked for, yet the vehicle
  // hardly moves. After 1.5 s of that, reversing begins on the next call.
  if (throttle_ > 0.5f && std::fabs(speed) < 0.3f) {
    stalled_ += dt;
    if (stalled_ > 1.5) {
      stalled_ = 0;
      reversing_ = 1.5;
    }
  } else {
    stalled_ = 0;
  }

  const float error = wanted - speed;
  float throttle = 0;
  // Being 1 m/s too slow gives 0.65 throttle, and 2 or more gives full. Being 2 m/s too fast gives
  // half brake, 4 gives full. From 0.5 below to 1 above the wanted speed it coasts, so the pedals
  // don't flicker.
  if (error > 0.5f)
    throttle = std::min(1.0f, 0.3f + 0.35f * error);
  else if (error < -1 && speed > 1)
    throttle = -std::min(1.0f, -0.25f * error);
  hold(throttle, steer);
  return TrackProgress(left, dt);
}

}  // namespace race
