#pragma once
// An autopilot that plays a level of the play scene with the player's own controls only: the
// on-screen joystick for the cook, the held pedals and wheel of the vehicle kits. Each frame it
// reads the checkpoint the guidance points at and who must reach it, and holds the controls for
// the coming frame; while a sequence of the game runs (the clock, the hand-over, mounting) it
// lets go. It never moves anything itself.
//
// On foot it plans around walls and counters on a grid whose links are tested with the physics
// world's ground-plane raycasts, and follows the waypoints. Driving it follows the route guide's
// way along the roads with a pure-pursuit steer and a throttle held to the speed the next corner
// and the end of the way allow.

#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {
class GameManager;
}

namespace race {

// A checkpoint's trigger volume on the ground plane.
struct GroundBox {
  engine::Vector3 centre;
  float halfX = 0, halfZ = 0;
  // Distance on the ground from p to the box, 0 inside.
  float DistanceTo(engine::Vector3 p) const;
};

// Ground-plane raycasts against the solid colliders of the world, leaving out those of `self`.
class Clearance {
 public:
  explicit Clearance(const engine::GameObject* self, float radius) : self_(self), radius_(radius) {}
  // Whether a body of the radius can slide from a to b (and stand there).
  bool Clear(engine::Vector3 a, engine::Vector3 b) const;
  // The first solid collider from `from` towards `to` within `reach` beyond it; null if none.
  engine::Collider* FirstSolid(engine::Vector3 from, engine::Vector3 to, float reach,
                               float* distance) const;
  float radius() const { return radius_; }

 private:
  engine::Collider* Cast(engine::Vector3 origin, engine::Vector3 dir, float length,
                         float* distance) const;
  const engine::GameObject* self_;
  float radius_;
};

// A* on a square grid over the ground between `from` and the goal box, every link tested with
// `clear`. The waypoints run from the start to a spot where the body overlaps the box, pulled
// tight where the way is clear; empty when no way was found.
std::vector<engine::Vector3> PlanWalk(engine::Vector3 from, const GroundBox& goal,
                                      const Clearance& clear, float cell, float margin);

class Autopilot {
 public:
  // Seconds without progress towards the checkpoint, in control, that count as stuck.
  static constexpr double kStuckSeconds = 6;
  // Seconds of waiting for a sequence of the game before it counts as hung.
  static constexpr double kWaitSeconds = 20;

  explicit Autopilot(game::GameManager& manager);

  // Reads the scene and holds the controls for the next frame of dt seconds. Returns an empty
  // string, or what went wrong: stuck, hung, a control that does not do what it should.
  std::string Drive(double dt);
  // Checks the frame just run against what the controls asked for; empty when it agrees.
  std::string Check();
  // Lets go of every control.
  void LetGo();
  // Before each walk, a finger drag across the screen swings the walking camera round by about
  // this many degrees, so that the joystick's directions are the camera's, not the world's.
  void SwingCameraBeforeWalks(float degrees) { swing_ = degrees; }
  // Drives by fingers on the on-screen panel's arrows and pedals, each all or nothing as a thumb
  // is, instead of holding the kits' pedal and wheel.
  void DriveByButtons(bool on) { buttons_ = on; }
  // Knocks of the vehicle against walls while driving.
  int knocks() const { return knocks_; }

  // The situation in words: checkpoint, who moves, where, towards what.
  std::string Where() const;

  double walkSeconds() const { return walk_; }
  double driveSeconds() const { return drive_; }
  double waitSeconds() const { return waited_; }
  int replans() const { return replans_; }

 private:
  enum class Mode { Wait, Walk, Drive };

  std::string Walk(engine::GameObject& cook, const GroundBox& goal, double dt);
  std::string Look(double dt);
  std::string DriveVehicle(engine::GameObject& vehicle, const GroundBox& goal, double dt);
  std::string TrackProgress(float remaining, double dt);
  // Thumbs on the panel for a wanted throttle (-1..1) and steer, given the wheel now.
  void Press(engine::GameObject& panel, float throttle, float steer, float wheel);
  void LiftThumbs();
  std::string Stuck(const char* what) const;
  // The walk left from p along the plan, or the drive left along the guide's way.
  float WalkLeft(engine::Vector3 p) const;

  game::GameManager& manager_;
  Mode mode_ = Mode::Wait;
  int checkpoint_ = -1;
  engine::Vector3 goalCentre_{};
  engine::Vector3 moverAt_{};
  std::string moverName_;
  std::string state_;

  // On foot.
  std::vector<engine::Vector3> plan_;
  size_t next_ = 0;
  engine::Vector3 wanted_{};  // the world direction asked for this frame
  bool asked_ = false;
  engine::Vector2 stick_{};
  double sinceReplan_ = 0;
  float swing_ = 0;
  bool looking_ = false, fingerDown_ = false;
  float fingerX_ = 0, lastBearing_ = 0, turned_ = 0;
  double lookTime_ = 0;

  // Driving.
  float throttle_ = 0, steer_ = 0, speed_ = 0, heading_ = 0;
  double reversing_ = 0, stalled_ = 0;
  engine::Vector3 aim_{};

  // Thumbs on the panel: left, right, accelerate, brake; down or not.
  bool buttons_ = false;
  bool thumb_[4] = {false, false, false, false};
  int knocks_ = 0, knocksSeen_ = 0;

  // Progress.
  float best_ = 0;
  double sinceBest_ = 0, waiting_ = 0;
  double walk_ = 0, drive_ = 0, waited_ = 0;
  int replans_ = 0;
};

}  // namespace race
