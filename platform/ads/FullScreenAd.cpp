/*
 * Decides whether a loaded ad may still be shown and passes the show on to the running network. A
 * true CanShowAd is no promise, since the network also refuses while another ad is showing.
 */
#include "platform/ads/FullScreenAd.h"

#include "platform/ads/HouseAdNetwork.h"
#include "platform/engine/core/Engine.h"

namespace ads {

bool FullScreenAd::CanShowAd() const {
  if (destroyed_ || shown_) return false;
  HouseAdNetwork* network = HouseAdNetwork::Find();
  if (!network || network->id() != loaded_.networkId) return false;
  // Strictly before expiresAt, matching the network's Show, which refuses from that instant on.
  return engine::Engine::Current().realtimeSinceStartup() < loaded_.expiresAt;
}

void FullScreenAd::ShowWith(std::shared_ptr<FullScreenAd> self,
                            std::function<void(const Reward&)> onReward) {
  if (HouseAdNetwork* network = HouseAdNetwork::Running())
    network->Show(std::move(self), std::move(onReward));
}

}  // namespace ads
