#pragma once
// The ads SDK's entry points: start-up with the adapters' status, the option that raises ad
// events in the main thread's frame order, the request configuration, the ad inspector, and the
// next-frame dispatcher. Served by the current engine's house network (HouseAdNetwork.h).

#include <functional>
#include <string>
#include <string_view>

#include "platform/ads/AdTypes.h"
#include "platform/engine/core/Object.h"

namespace ads {

class MobileAds {
 public:
  // Answers once, after the network's start-up latency; a second call answers again.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  // On: every ad event and load answer waits for the start of a frame and is raised there, in
  // the order made. Off: each is raised where the network makes it, which may be inside the
  // game's own call (an ad's Show raises its opened event before Show returns).
  static void SetRaiseAdEventsOnMainThread(bool on);
  static void SetRequestConfiguration(const RequestConfiguration& configuration);
  static RequestConfiguration GetRequestConfiguration();
  // Answers with an error, or with null once the inspector has opened.
  static void OpenAdInspector(std::function<void(const AdError*)> onResult);
};

// The SDK's next-frame dispatcher: runs a step on the main thread at the start of the next
// frame. A step bound to an owner is dropped when the owner is gone by then.
class EventExecutor {
 public:
  static void ExecuteInUpdate(std::function<void()> step, engine::ObjectHandle owner = {});
};

// For the headless driver's `ads KEY VALUE` (AdSettings.h lists the keys): an error text naming
// the key or value, empty on success.
std::string ApplySetting(std::string_view key, std::string_view value);
// The player closes the full-screen ad on screen; false when none is showing.
bool CloseShowingAd();

}  // namespace ads
