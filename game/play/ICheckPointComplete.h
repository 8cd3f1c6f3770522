#pragma once
// Who hears that a checkpoint of the route was reached: the play-scene controller.

namespace game {

class ICheckPointComplete {
 public:
  virtual ~ICheckPointComplete() = default;
  virtual void OnCheckPointComplete() = 0;
};

}  // namespace game
