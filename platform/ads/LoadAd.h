#pragma once
// The one load path of every full-screen format: a fill request to the running house network,
// answered with a new ad object or the network's error.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/HouseAdNetwork.h"

namespace ads::detail {

template <class T>
void LoadAd(AdFormat format, const std::string& adUnitId, const AdRequest& request,
            std::function<void(std::shared_ptr<T>, const LoadAdError*)> done) {
  HouseAdNetwork* network = HouseAdNetwork::Running();
  if (!network) {
    LoadAdError e(LoadAdError::kInternal, "No engine is running to load the ad.");
    if (done) done(nullptr, &e);
    return;
  }
  network->RequestFill(format, adUnitId, request,
                       [done = std::move(done)](const HouseAdNetwork::FillResult& r) {
                         if (!done) return;
                         if (r.error) {
                           done(nullptr, &*r.error);
                           return;
                         }
                         done(std::make_shared<T>(r.loaded), nullptr);
                       });
}

}  // namespace ads::detail
