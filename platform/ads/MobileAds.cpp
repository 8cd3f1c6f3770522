/*
 * Passes the SDK's calls to the current engine's network, except ExecuteInUpdate, which posts
 * straight to the engine's dispatcher. Calls that start or change something go through Running(),
 * which makes the network on first use. Reading the configuration and closing an ad go through
 * Find(), so neither creates a network.
 */
#include "platform/ads/MobileAds.h"

#include "platform/ads/HouseAdNetwork.h"
#include "platform/engine/core/MainThreadDispatcher.h"

namespace ads {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  // With no engine running, onComplete is dropped without being called.
  if (HouseAdNetwork* n = HouseAdNetwork::Running()) n->Initialize(std::move(onComplete));
}

void MobileAds::SetRaiseAdEventsOnMainThread(bool on) {
  if (HouseAdNetwork* n = HouseAdNetwork::Running()) n->SetRaiseAdEventsOnMainThread(on);
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  if (HouseAdNetwork* n = HouseAdNetwork::Running()) n->SetRequestConfiguration(configuration);
}

RequestConfiguration MobileAds::GetRequestConfiguration() {
  HouseAdNetwork* n = HouseAdNetwork::Find();
  return n ? n->requestConfiguration() : RequestConfiguration{};
}

void MobileAds::OpenAdInspector(std::function<void(const AdError*)> onResult) {
  HouseAdNetwork* n = HouseAdNetwork::Running();
  if (!n) {
    AdError e(0, "No engine is running to open the ad inspector.");
    // The error lives on this stack frame, so the callback must copy what it wants to keep.
    if (onResult) onResult(&e);
    return;
  }
  n->OpenAdInspector(std::move(onResult));
}

void EventExecutor::ExecuteInUpdate(std::function<void()> step, engine::ObjectHandle owner) {
  engine::MainThreadDispatcher::Post(std::move(step), owner);
}

std::string ApplySetting(std::string_view key, std::string_view value) {
  HouseAdNetwork* n = HouseAdNetwork::Running();
  if (!n) return "ads: no engine is running";
  return n->ApplySetting(key, value);
}

bool CloseShowingAd() {
  HouseAdNetwork* n = HouseAdNetwork::Find();
  return n && n->CloseShowingAd();
}

}  // namespace ads
