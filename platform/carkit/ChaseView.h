#pragma once
// The chase view shared by the vehicles' follow cameras: the camera sits a fixed distance behind
// and a fixed height above its target, and swings round after the target's heading with some
// lag, so a turn shows the vehicle's flank for a moment instead of snapping; a building between
// the vehicle and that spot pulls the camera in front of it. A knock shakes it for a moment.
// Header-only: the motorbike kit uses it too.

#include <algorithm>
#include <cmath>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/physics/Physics.h"

namespace carkit {

struct ChaseView {
  float yaw = 0;  // degrees, the heading the camera looks along
  bool placed = false;
  bool avoidWalls = true;
  // Nearest on the ground plane: clear of the vehicle's own body.
  engine::PhysicsWorld::SightPull pull{0.3f, 3.2f, 1.5f};
  // In at once, back out at this share of the distance per second (see FreeLookRig).
  float pullOutRate = 2.5f;
  float shownShare = 1;
  // Metres the camera is shaken by now; it dies away in about a third of a second.
  float shake = 0;
  float shakeClock = 0;
  int seenKnocks = 0;

  // A knock of the followed vehicle that took `speedLost` m/s: harder knocks shake more.
  void Kick(float speedLost) {
    shake = std::max(shake, std::clamp(speedLost * 0.03f, 0.08f, 0.35f));
  }
  // Kicks for each knock counted since the last call (the count starts again from 0 when the
  // vehicle stops being driven).
  void WatchKnocks(int knocks, float lastSpeedLost) {
    if (knocks > seenKnocks) Kick(lastSpeedLost);
    seenKnocks = knocks;
  }

  // Places cam for this frame. damping: how quickly the heading catches up, per second (0 or
  // less snaps).
  void Step(const engine::Transform& target, engine::Transform& cam, float distance, float height,
            float lookHeight, float damping, float dt) {
    const bool fresh = !placed;
    engine::Vector3 f = target.forward();
    const float targetYaw =
        (f.x * f.x + f.z * f.z > 1e-8f) ? std::atan2(f.x, f.z) * engine::kRad2Deg : yaw;
    if (!placed || !(damping > 0)) {
      yaw = targetYaw;
      placed = true;
    } else {
      const float delta = std::remainder(targetYaw - yaw, 360.0f);
      yaw += delta * (1 - std::exp(-damping * dt));
    }
    const float r = yaw * engine::kDeg2Rad;
    const engine::Vector3 heading{std::sin(r), 0, std::cos(r)};
    const engine::Vector3 at = target.position();
    const engine::Vector3 look = at + engine::Vector3{0, lookHeight, 0};
    engine::Vector3 spot = at - heading * distance + engine::Vector3{0, height, 0};
    if (avoidWalls && engine::Engine::HasCurrent())
      if (auto* physics = engine::Engine::Current().FindSystem<engine::PhysicsWorld>()) {
        const float clear = physics->ClearShare(look, spot, pull);
        shownShare =
            engine::PhysicsWorld::EaseShare(fresh ? -1 : shownShare, clear, pullOutRate, dt);
        spot = engine::PhysicsWorld::AtShare(look, spot, shownShare, pull);
      }
    if (shake > 0.005f) {
      shakeClock += dt;
      const float t = shakeClock;
      spot = spot +
             engine::Vector3{std::sin(t * 57), std::sin(t * 73 + 1) * 0.6f, std::sin(t * 64 + 2)} *
                 shake;
      shake *= std::exp(-9 * dt);
    } else {
      shake = 0;
    }
    cam.SetPosition(spot);
    cam.LookAt(look);
  }
};

}  // namespace carkit
