/*
 * Forwards ad requests to one AdMediation component and keeps full-screen ads requested in
 * advance. Awake binds that component, so it has to run before any request; ServerInitialized then
 * starts the mediation and a repeating check, which requests an interstitial or a rewarded ad
 * whenever its loaded flag is down. Loaded flags, banner position and hide flags live on the
 * mediation, and this code reads or writes them there.
 */
#include "game/services/TavrinSDK.h"

#include <fmt/format.h>

#include "game/services/AdMediation.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/ui/RectLayout.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/core/Transform.h"

namespace game {

namespace {
// The gap between the two numbers keeps trimming rare: after a cut to 1000 characters, about 2000
// more must arrive before the next. A text of 2990 characters plus "TN>> ", a 10-character message
// and the line break makes 3006, so the first 2006 go.
constexpr size_t kDebugTextLimit = 3000;
constexpr size_t kDebugTextKept = 1000;
constexpr float kFirstCheckSeconds = 20;
constexpr float kCheckPeriodSeconds = 10;
// CancelInvoke and InvokeRepeating must use the same key, or a restart would leave the old check
// running.
constexpr const char* kCheckKey = "RecursiveCheck";

bool IsBottom(ads::AdPosition p) {
  return p == ads::AdPosition::Bottom || p == ads::AdPosition::BottomLeft ||
         p == ads::AdPosition::BottomRight;
}
}  // namespace

TavrinSDK::TavrinSDK() : commonIds(DataCountainer::FromSettingsFile()) {}

void TavrinSDK::Describe(engine::TypeBuilder<TavrinSDK>& t) {
  using S = TavrinSDK;
  DataCountainer::DescribeIn(t, "commonIds",
                             [](const S& s) -> const DataCountainer& { return s.commonIds; });
  t.Field("adMediation", &S::adMediation)
      .Field("DebugPanel", &S::DebugPanel)
      .Field("DebugText", &S::DebugText)
      // How many handlers are registered.
      .Getter("OnRewardAdReward",
              [](const S& s) { return static_cast<int>(s.OnRewardAdReward.size()); })
      .Field("doLoadAds", &S::doLoadAds)
      .Field("enableDebugger", &S::enableDebugger)
      .Getter("GetAdmobBannerId", [](const S& s) { return s.GetAdmobBannerId(); })
      .Getter("GetAdmobInterId", [](const S& s) { return s.GetAdmobInterId(); })
      .Getter("GetAdmobRewardId", [](const S& s) { return s.GetAdmobRewardId(); })
      .Getter("GetAdmobAppOpenId", [](const S& s) { return s.GetAdmobAppOpenId(); })
      .Getter("EnableDebugger", [](const S& s) { return s.EnableDebugger(); });
  // EnableDebugger is overloaded, so the cast at the end of this chain picks the setter; the bare
  // name would be ambiguous.
  t.Op("ServerInitialized", &S::ServerInitialized)
      .Op("LoadRewardedAd", &S::LoadRewardedAd)
      .Op("isRewardAdLoaded", &S::isRewardAdLoaded)
      .Op("ShowRewardedAd", &S::ShowRewardedAd)
      .Op("ShowInterstitial", &S::ShowInterstitial)
      .Op("ShowBanner", &S::ShowBanner)
      .Op("ShowBannerBottom", &S::ShowBannerBottom)
      .Op("HideBanner", &S::HideBanner)
      .Op("ShowMREC", &S::ShowMREC)
      .Op("HideMREC", &S::HideMREC)
      .Op("LoadAppOpenAd", &S::LoadAppOpenAd)
      .Op("ShowAppOpenAd", &S::ShowAppOpenAd)
      .Op("LoadRewardedInterstitialAd", &S::LoadRewardedInterstitialAd)
      .Op("IsRewardedInterstitialLoaded", &S::IsRewardedInterstitialLoaded)
      .Op("ShowRewardedInterstitialAd", &S::ShowRewardedInterstitialAd)
      .Op("OpenAdInspector", &S::OpenAdInspector)
      .Op("RequestBannerSample", &S::RequestBannerSample)
      .Op("RequestInterSample", &S::RequestInterSample)
      .Op("EnableDebugger", static_cast<void (S::*)(bool)>(&S::EnableDebugger));
}

void TavrinSDK::Awake() {
  AdMediation* m = GetComponent<AdMediation>();
  if (!m) {
    // The lookup made this facade, or the scene forgot the mediation: either way it needs one.
    engine::Log::Info("TavrinSDK on \"{}\": no AdMediation on the object; adding one",
                      gameObject().name);
    m = gameObject().AddComponent<AdMediation>();
  }
  adMediation = m;
  // Every scene asks the facade for ads, so it must outlive the boot scene.
  engine::DontDestroyOnLoad(&gameObject());
}

// Forwarders test the result, so a lost mediation turns them into no-ops. The report flag is never
// lowered, which keeps the repeating check from logging the error every time.
AdMediation* TavrinSDK::Mediation() {
  AdMediation* m = adMediation.get();
  if (!m && !missingReported_) {
    missingReported_ = true;
    engine::Log::Error("TavrinSDK: its AdMediation is gone; ad requests do nothing");
  }
  return m;
}

// ------------------------------------------------------------------ start-up and the check

void TavrinSDK::ServerInitialized() {
  // The check starts even without a mediation; its loaders then find null and do nothing.
  if (AdMediation* m = Mediation()) m->Init();
  StartCheckingAdAvailability();
}

void TavrinSDK::StartCheckingAdAvailability() {
  // A second start must not add a second check.
  CancelInvoke(kCheckKey);
  InvokeRepeating(kCheckKey, kFirstCheckSeconds, kCheckPeriodSeconds, [this] { RecursiveCheck(); });
}

// Prints its status line at each tick, whatever is loaded; the two loaders test the flags
// themselves, so with both ads ready nothing is requested.
void TavrinSDK::RecursiveCheck() {
  PrintStatus("Some Ads not loaded. Requesting to load");
  doLoadAds = true;
  LoadAdsAfterInverval();
}

void TavrinSDK::DoLoadAds(bool value) {
  doLoadAds = value;
  if (value) LoadAdsAfterInverval();
}

void TavrinSDK::LoadAdsAfterInverval() {
  PrintStatus("Loading After Interval");
  doLoadAds = false;
  LoadInterstitialInterval();
  LoadRewardedAdsInterval();
}

void TavrinSDK::LoadInterstitialInterval() {
  AdMediation* m = Mediation();
  if (m && !m->IsPriorityIntersitialLoadedAdmob) m->RequestPriorityIntersitialOnCloseEvent();
}

void TavrinSDK::LoadRewardedAdsInterval() {
  AdMediation* m = Mediation();
  if (!m) return;
  // The drop comes before the flag is read; the other way round, a stale ad could still count as
  // loaded and hold back the request.
  m->DropStaleRewardedAd();
  if (!m->IsRewardAdLoadedAdmob) m->RequestRewardedAdAdmob();
}

// ------------------------------------------------------------------ full-screen formats

void TavrinSDK::LoadRewardedAd() {
  AdMediation* m = Mediation();
  if (!m) return;
  m->DropStaleRewardedAd();
  if (!m->IsRewardAdLoadedAdmob) m->RequestRewardedAdAdmob();
}

// More than a query: it may drop a stale ad before it answers. A missing mediation reads as no ad
// loaded.
bool TavrinSDK::isRewardAdLoaded() {
  AdMediation* m = Mediation();
  if (!m) return false;
  m->DropStaleRewardedAd();
  return m->IsRewardAdLoadedAdmob;
}

void TavrinSDK::ShowRewardedAd() {
  ShowAdmobPriorityRewarded();
}

// Unlike the interstitial path, a missing ad starts no load here; the call ends silently and
// leaves loading to LoadRewardedAd or the next check.
void TavrinSDK::ShowAdmobPriorityRewarded() {
  AdMediation* m = Mediation();
  if (m && m->IsRewardAdLoadedAdmob) m->ShowRewardAdAdmob();
}

void TavrinSDK::ShowInterstitial() {
  ShowAdmobPriorityInter();
}

void TavrinSDK::ShowAdmobPriorityInter() {
  AdMediation* m = Mediation();
  if (!m) return;
  if (m->IsPriorityIntersitialLoadedAdmob)
    m->Priority_ShowInterstitialAdmob();
  else
    m->RequestPriorityIntersitialOnCloseEvent();
}

void TavrinSDK::LoadAppOpenAd() {
  if (AdMediation* m = Mediation()) m->LoadAppOpen();
}

void TavrinSDK::ShowAppOpenAd() {
  if (AdMediation* m = Mediation()) m->ShowAppOpen();
}

void TavrinSDK::LoadRewardedInterstitialAd() {
  if (AdMediation* m = Mediation()) m->LoadRewardedInterstitial();
}

bool TavrinSDK::IsRewardedInterstitialLoaded() {
  AdMediation* m = Mediation();
  return m && m->isRewardedInterLoaded;
}

void TavrinSDK::ShowRewardedInterstitialAd() {
  if (AdMediation* m = Mediation()) m->ShowRewardedInterstitialAdmob();
}

void TavrinSDK::OpenAdInspector() {
  if (AdMediation* m = Mediation()) m->OpenAdInspector();
}

// Logs the bound mediation's object name and type, or "null" when there is none; it sends no ad
// request.
void TavrinSDK::RequestInterSample() {
  AdMediation* m = Mediation();
  engine::Log::Info("AdMob Mediation {}",
                    m ? fmt::format("{} ({})", m->gameObject().name, m->TypeName()) : "null");
}

// ------------------------------------------------------------------ banners

void TavrinSDK::ShowBanner() {
  PrintStatus("Show Top Banner Called");
  AdMediation* m = Mediation();
  if (!m) return;
  // The flag and the position are written before ShowBannerCalling because ShowBannerAdAdmob takes
  // no arguments, and the debug panel reads the position right after it.
  m->BannerHideCalled = false;
  m->adPosition = ads::AdPosition::Top;
  ShowBannerCalling();
}

void TavrinSDK::ShowBannerBottom() {
  PrintStatus("Show Bottom banner called");
  AdMediation* m = Mediation();
  if (!m) return;
  m->BannerHideCalled = false;
  // IsBottom accepts BottomLeft too, so an enabled debug panel moves to the top edge.
  m->adPosition = ads::AdPosition::BottomLeft;
  ShowBannerCalling();
}

void TavrinSDK::ShowBannerCalling() {
  if (AdMediation* m = Mediation()) m->ShowBannerAdAdmob();
  // The panel is placed again after each banner call, since the banner may have changed edges.
  if (enableDebugger) EnableDebbuggerPanel();
}

void TavrinSDK::HideBanner() {
  AdMediation* m = Mediation();
  if (!m) return;
  // Raised before the hide call, so the mediation can already see it while HideBannerAdAdmob runs.
  // In this class only the two banner show methods lower it again.
  m->BannerHideCalled = true;
  engine::Log::Info("adMediation.isBannerAdmobShowed {}",
                    m->isBannerAdmobShowed ? "True" : "False");
  m->HideBannerAdAdmob();
}

void TavrinSDK::ShowMREC() {
  if (AdMediation* m = Mediation()) m->MrecHideCalled = false;
}

void TavrinSDK::HideMREC() {
  if (AdMediation* m = Mediation()) m->MrecHideCalled = true;
}

void TavrinSDK::RequestBannerSample() {
  if (AdMediation* m = Mediation()) m->RequestBannerAd();
}

// ------------------------------------------------------------------ debug panel

void TavrinSDK::EnableDebugger(bool value) {
  // Stored first, because EnableDebbuggerPanel takes the panel's visibility from the field; false
  // hides the panel.
  enableDebugger = value;
  EnableDebbuggerPanel();
}

void TavrinSDK::PrintStatus(std::string_view message) {
  if (!enableDebugger) return;
  engine::Text* text = DebugText.get();
  if (!text) return;
  text->SetText(StringConcat(text->text(), "TN>> ", message));
}

std::string TavrinSDK::StringConcat(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + 1);
  out.append(a).append(b).append(c).push_back('\n');
  // The cut counts characters, not lines, so the oldest line kept may begin midway.
  if (out.size() > kDebugTextLimit) out.erase(0, out.size() - kDebugTextKept);
  return out;
}

// Matches the panel's visibility to enableDebugger, then docks its first child rather than the
// panel itself. With no child, or no RectTransform on it, only the visibility changes.
void TavrinSDK::EnableDebbuggerPanel() {
  engine::GameObject* panel = DebugPanel.get();
  if (!panel) return;
  panel->SetActive(enableDebugger);
  engine::Transform* first =
      panel->transform().childCount() > 0 ? panel->transform().GetChild(0) : nullptr;
  engine::RectTransform* rect =
      first ? first->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  // Read directly rather than through Mediation(), so a missing one logs nothing here and the
  // panel goes to the bottom.
  AdMediation* m = adMediation.get();
  // Out of the banner's way: a bottom banner sends the panel up.
  if (m && IsBottom(m->adPosition))
    SetStretchAnchorTop(*rect);
  else
    SetStretchAnchorBottom(*rect);
}

void TavrinSDK::SetStretchAnchorTop(engine::RectTransform& t) {
  SetStretchAnchorToFarSide(t, 0, 1);
}

void TavrinSDK::SetStretchAnchorBottom(engine::RectTransform& t) {
  SetStretchAnchorToSide(t, 1, 0);
}

// The engine:: prefix is needed: inside the class the bare name finds this member and hides the
// engine's function.
void TavrinSDK::SetStretchAnchorToSide(engine::RectTransform& t, float sx, float sy) {
  engine::SetStretchAnchorToSide(t, engine::Vector2{sx, sy});
}

void TavrinSDK::SetStretchAnchorToFarSide(engine::RectTransform& t, float sx, float sy) {
  engine::SetStretchAnchorToFarSide(t, engine::Vector2{sx, sy});
}

}  // namespace game
