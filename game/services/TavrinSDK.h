#pragma once
// The ad facade: the one component every screen asks for ads. Reach it through
// GenericSingletonClass<TavrinSDK>::Instance(); it forwards each request to the AdMediation
// component on its own scene object, keeps an interstitial and a rewarded ad loaded with a
// check every 10 seconds, hands granted rewards to the screens through OnRewardAdReward, and
// collects status lines on an on-screen debug panel.

#include <string>
#include <string_view>

#include "game/services/DataCountainer.h"
#include "game/services/GenericSingletonClass.h"
#include "platform/engine/core/Event.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class AdMediation;

class TavrinSDK : public GenericSingletonClass<TavrinSDK> {
  KC_TYPE(TavrinSDK)

 public:
  // The ad-unit ids come from content/settings.json; a scene may set others after creation.
  TavrinSDK();
  static void Describe(engine::TypeBuilder<TavrinSDK>& t);

  // Binds the mediation of this object (adding one when the object has none) and keeps the
  // object across scene loads. Unlike the singleton base, it neither records the facade nor
  // removes later copies; the lookup finds it.
  void Awake() override;

  // Starts the mediation, then the availability check: 20 s from now, then every 10 s.
  void ServerInitialized();
  // Asks for a rewarded ad unless one is loaded; a request under way is not repeated.
  void LoadRewardedAd();
  bool isRewardAdLoaded();
  void ShowRewardedAd();
  // Shows the interstitial when one is loaded; otherwise starts a load and shows nothing.
  void ShowInterstitial();
  void ShowBanner();
  void ShowBannerBottom();
  void HideBanner();
  void ShowMREC();
  void HideMREC();
  void LoadAppOpenAd();
  void ShowAppOpenAd();
  void LoadRewardedInterstitialAd();
  bool IsRewardedInterstitialLoaded();
  void ShowRewardedInterstitialAd();
  void OpenAdInspector();
  void RequestBannerSample();
  void RequestInterSample();

  // The live ids, read by the analytics logger's id events.
  const std::string& GetAdmobBannerId() const { return commonIds.bannerAdmobID; }
  const std::string& GetAdmobInterId() const { return commonIds.priority_interAdmobID; }
  const std::string& GetAdmobRewardId() const { return commonIds.rewardAdmobID; }
  const std::string& GetAdmobAppOpenId() const { return commonIds.appOpenAdmobID; }

  // Set by a development build's --ad-debugger before the services are made: the facade then
  // starts with its debug panel on.
  static inline bool debuggerAtStart = false;
  bool EnableDebugger() const { return enableDebugger; }
  void EnableDebugger(bool value);

  // Along the parent's top edge, full width, keeping the height.
  static void SetStretchAnchorTop(engine::RectTransform& t);
  // Along the parent's bottom edge, full width, keeping the height.
  static void SetStretchAnchorBottom(engine::RectTransform& t);

  // Appends "TN>> " + message to the debug text while the debugger is on; nothing otherwise,
  // not even a log line.
  void PrintStatus(std::string_view message);
  // a + b + c + a line break; a result over 3000 characters keeps only its last 1000.
  static std::string StringConcat(std::string_view a, std::string_view b, std::string_view c);

  DataCountainer commonIds;
  engine::Ref<AdMediation> adMediation;
  engine::Ref<engine::GameObject> DebugPanel;
  engine::Ref<engine::Text> DebugText;
  // Raised once per granted reward; screens add their handler while they are active.
  engine::Event<> OnRewardAdReward;
  bool doLoadAds = false;
  bool enableDebugger = false;

 private:
  void ShowAdmobPriorityInter();
  void ShowAdmobPriorityRewarded();
  void ShowBannerCalling();
  void StartCheckingAdAvailability();
  void RecursiveCheck();
  void LoadAdsAfterInverval();
  void LoadInterstitialInterval();
  void LoadRewardedAdsInterval();
  void EnableDebbuggerPanel();
  static void SetStretchAnchorToSide(engine::RectTransform& t, float sx, float sy);
  static void SetStretchAnchorToFarSide(engine::RectTransform& t, float sx, float sy);
  bool DoLoadAds() const { return doLoadAds; }
  void DoLoadAds(bool value);
  // The bound mediation; null (reported once) when it is gone.
  AdMediation* Mediation();

  bool missingReported_ = false;
};

}  // namespace game
