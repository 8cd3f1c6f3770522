/*
 * Connects app-open ads to the shared load and show paths, passing no reward callback when shown.
 */
#include "platform/ads/AppOpenAd.h"

#include "platform/ads/LoadAd.h"

namespace ads {

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done) {
  detail::LoadAd<AppOpenAd>(AdFormat::AppOpen, adUnitId, request, std::move(done));
}

void AppOpenAd::Show() {
  ShowWith(shared_from_this(), nullptr);
}

}  // namespace ads
