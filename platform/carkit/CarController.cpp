#include "platform/carkit/CarController.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/physics/Rigidbody.h"

namespace carkit {

void CarController::HoldInput(float throttle, float steer) {
  if (HeldCommand("CarController", gameObject().name, throttle, steer, &heldCommand_)) held_ = true;
}

void CarController::ReleaseInput() {
  held_ = false;
  heldCommand_ = {};
}

void CarController::FixedUpdate() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (!body) {
    if (!warnedNoBody_) {
      engine::Log::Error("CarController \"{}\": no Rigidbody on the van, so it cannot drive",
                         gameObject().name);
      warnedNoBody_ = true;
    }
    return;
  }
  command_ = held_ ? heldCommand_ : input.Read();
  StepHandling(tuning, state_, *body, command_, static_cast<float>(engine::Time::deltaTime()));
}

void CarController::OnDisable() {
  command_ = {};
  state_ = {};
  if (auto* body = GetComponent<engine::Rigidbody>()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
}

void CarController::Describe(engine::TypeBuilder<CarController>& t) {
  t.Op("HoldInput", &CarController::HoldInput)
      .Op("ReleaseInput", &CarController::ReleaseInput)
      .Getter("speed", [](const CarController& c) { return c.speed(); })
      .Getter("steer", [](const CarController& c) { return c.state().steer; })
      .Getter("pedal", [](const CarController& c) { return c.state().pedal; })
      .Getter("heldInput", [](const CarController& c) { return c.hasHeldInput(); })
      .Getter("maxSpeed", [](const CarController& c) { return c.tuning.maxSpeed; })
      .Getter("acceleration", [](const CarController& c) { return c.tuning.acceleration; });
}

}  // namespace carkit
