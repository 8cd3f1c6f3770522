#pragma once
// The driver's `reach`: whoever completes the current checkpoint (the vehicle for a delivery by
// vehicle, the walking player otherwise) is put into the checkpoint's trigger volume, so that the
// next physics step completes it.

#include <string>

namespace game {

// Empty when someone was moved; otherwise what stood in the way.
std::string Reach();

}  // namespace game
