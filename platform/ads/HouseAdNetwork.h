#pragma once
// The house-ad network behind the ads SDK surface: our own ads, served on the main thread of
// one engine. A request is answered after the network's latency in real time (so a paused game
// still gets its ads), filled or not as the settings say. A full-screen ad shows over
// everything: while it is on screen game time is held (time scale 0, whatever the game sets
// meanwhile) and the game is muted (the audio master volume, when there is audio); both come
// back when it closes, the time scale as the game last set it. It plays for the
// watch length and closes at its end, unless the settings have the player close it earlier or
// leave it open; a rewarded ad pays only once it has played to its end. CloseShowingAd() is the
// player's close button.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/engine/core/Engine.h"

namespace ads {

class BannerView;
class AdOverlay;

class HouseAdNetwork : public engine::EngineSystem {
 public:
  // Settings come from content/settings.json.
  explicit HouseAdNetwork(engine::Engine& engine);
  HouseAdNetwork(engine::Engine& engine, NetworkSettings settings);
  ~HouseAdNetwork() override;

  // The current engine's network, made on first use; null when no engine runs.
  static HouseAdNetwork* Running();
  // The same, without making one.
  static HouseAdNetwork* Find();

  const NetworkSettings& settings() const { return settings_; }
  // See AdSettings.h; an error text, empty on success.
  std::string ApplySetting(std::string_view key, std::string_view value);
  uint64_t id() const { return id_; }

  // --- the SDK's calls (MobileAds.h) ---
  void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  bool initialized() const { return initialized_; }
  void SetRaiseAdEventsOnMainThread(bool on) { eventsOnMainThread_ = on; }
  bool raiseAdEventsOnMainThread() const { return eventsOnMainThread_; }
  void SetRequestConfiguration(RequestConfiguration c) { requestConfiguration_ = std::move(c); }
  const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }
  void OpenAdInspector(std::function<void(const AdError*)> onResult);
  bool inspectorOpen() const { return inspectorOpen_; }
  void CloseAdInspector() { inspectorOpen_ = false; }

  // --- loads ---
  struct FillResult {
    std::optional<LoadAdError> error;
    LoadedAd loaded;
  };
  // Answers `done` once, after the latency of the format.
  void RequestFill(AdFormat format, std::string adUnitId, const AdRequest& request,
                   std::function<void(const FillResult&)> done);
  struct IssuedLoad {
    AdFormat format;
    std::string adUnitId;
    double realtime;
  };
  // Every request made, oldest first.
  const std::vector<IssuedLoad>& issuedLoads() const { return issued_; }
  int LoadsIssued(AdFormat format) const;
  // Requests not answered yet.
  size_t pendingLoads() const { return pending_.size(); }

  // --- full-screen ads ---
  void Show(std::shared_ptr<FullScreenAd> ad, std::function<void(const Reward&)> onReward);
  struct ShowingAd {
    AdFormat format;
    std::string adUnitId;
    double elapsed;       // real seconds since it opened
    double watchSeconds;  // its length
    bool rewardPaid;
  };
  std::optional<ShowingAd> showing() const;
  bool IsShowing() const { return showing_.has_value(); }
  // The player's close button. A rewarded ad closed before its end pays nothing. False when
  // nothing is showing.
  bool CloseShowingAd();
  // The player taps the ad on screen; false when nothing is showing.
  bool ClickShowingAd();

  // --- banners ---
  void Track(const std::shared_ptr<BannerView>& banner);
  // Banners loaded, shown and not destroyed.
  int bannersOnScreen() const;

  // Raises an ad event: now, or at the start of the next frame when events are to be raised in
  // the main thread's frame order. A handler that throws is logged and the rest go on.
  void Deliver(std::function<void()> event);

 private:
  struct Pending {
    AdFormat format;
    std::string adUnitId;
    double dueAt;
    std::function<void(const FillResult&)> done;
  };
  struct Showing {
    std::shared_ptr<FullScreenAd> ad;
    std::function<void(const Reward&)> onReward;
    double startedAt = 0;
    bool rewardPaid = false;
    std::optional<float> savedVolume;
  };

  void Tick();
  void Answer(Pending& p);
  void Advance(double now);
  void PayReward();
  void CloseShowing();
  void RaiseNow(const std::function<void()>& event);
  double now() const { return engine_.realtimeSinceStartup(); }

  engine::Engine& engine_;
  NetworkSettings settings_;
  uint64_t id_;
  int phaseHandler_ = 0;
  bool eventsOnMainThread_ = false;
  bool initialized_ = false;
  bool inspectorOpen_ = false;
  RequestConfiguration requestConfiguration_;
  std::vector<std::pair<double, std::function<void(const InitializationStatus&)>>> inits_;
  std::vector<Pending> pending_;
  std::vector<IssuedLoad> issued_;
  std::deque<std::function<void()>> events_;
  std::optional<Showing> showing_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  std::unique_ptr<AdOverlay> overlay_;
  uint64_t nextResponse_ = 1;
};

}  // namespace ads
