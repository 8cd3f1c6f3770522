/*
 * Starts the ads SDK for the game, reports progress, and publishes the component's state and
 * operations to the engine's registry. Init must run first: it binds the ad-unit ids, settles
 * consent and the build kind, and hands the SDK its configuration before starting it. The SDK's
 * answer then travels through a queued step to the adapter report, which starts a coroutine that
 * loads the first ads one after another. Callbacks hold an engine reference to the component and
 * check it before use, since the component may be gone when they run. The status, analytics and
 * request helpers here are shared by the code of every ad format.
 */
#include "game/services/AdMediation.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cctype>
#include <ctime>

#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TavrinSDK.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/RewardedInterstitialAd.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/content/Content.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/ui/Text.h"

namespace game {

namespace {

// The device that is always served test ads; content/settings.json ("ads" → "testDeviceId")
// may name another.
constexpr std::string_view kDefaultTestDeviceId = "5E7BBAFF21923CEE0EEB519EED016A97";

// Accepts exactly 32 characters from 0-9 and A-F. Lower-case digits are refused, so "5e2a..."
// fails even at the right length.
bool IsTestDeviceId(std::string_view id) {
  if (id.size() != 32) return false;
  // The cast to unsigned char matters because std::isdigit is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  for (char c : id)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
  return true;
}

// Falls back to the built-in id in three cases: no settings file, a file that does not load, or a
// value that fails the check. Only the last one warns here. A settings file without the entry gets
// the built-in id as its default and passes the check silently.
std::string TestDeviceId() {
  std::filesystem::path file = engine::ContentDir() / "settings.json";
  // With an error_code the existence test does not throw; a failed test reads as false and leads
  // to the default id.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::string(kDefaultTestDeviceId);
  std::string error;
  auto doc = engine::ContentDoc::Load(file, &error);
  if (!doc) return std::string(kDefaultTestDeviceId);  // the network's own reading reports it
  engine::ContentNode node = doc->Root().Child("ads", true);
  std::string id = node.String("testDeviceId", kDefaultTestDeviceId);
  if (!doc->ok() || !IsTestDeviceId(id)) {
    engine::Log::Warning(
        "ads: {}: /ads/testDeviceId must be 32 upper-case hexadecimal characters; using {}",
        file.string(), kDefaultTestDeviceId);
    return std::string(kDefaultTestDeviceId);
  }
  return id;
}

// Gives the local wall-clock time as month/day/year and a 24-hour clock, for example "03/09/2031
// 17:05:00".
std::string LocalNow() {
  std::time_t t = std::time(nullptr);
  // localtime_r fills this caller-owned buffer, so no static result is shared with other threads
  // as with std::localtime.
  std::tm local{};
  // fmt::localtime throws when the conversion fails; a status line must not.
  if (!localtime_r(&t, &local)) return "(unknown time)";
  return fmt::format("{:%m/%d/%Y %H:%M:%S}", local);
}

}  // namespace

// APPOPEN_TIMEOUT counts hours and is const, so it has to be set in the initializer list. NPA
// starts as "0", the no-consent value, until Init reads the stored one.
AdMediation::AdMediation() : NPA("0"), APPOPEN_TIMEOUT(4) {}

AdMediation::~AdMediation() = default;

// Returns a reference into the facade's own commonIds, so it must not be kept past the facade's
// life. Code that runs later, such as the queued loads, copies the unit string instead.
const DataCountainer& AdMediation::dataContainer() const {
  // Built once, on first use. The test ids are emptied explicitly so that an unbound component
  // does not hand out any test id the default object may carry.
  static const DataCountainer kUnbound = [] {
    DataCountainer none;
    none.BannerAdmobTestID.clear();
    none.MrecAdmobTestID.clear();
    none.InterAdmobTestID.clear();
    none.RewardAdmobTestID.clear();
    none.AppOpenAdmobTestID.clear();
    none.RewardedInterstitialAdmobTestID.clear();
    return none;
  }();
  if (TavrinSDK* owner = dataOwner_.get()) return owner->commonIds;
  return kUnbound;
}

bool AdMediation::unitsBound() const {
  return dataOwner_.get() != nullptr;
}

// ------------------------------------------------------------------ status lines and analytics

void AdMediation::PrintStatus(std::string_view message) {
  // Logged before the debugger check, so the log has every status line whether or not the
  // on-screen text is enabled.
  engine::Log::Info("TN>> {}", message);
  TavrinSDK* sdk = GenericSingletonClass<TavrinSDK>::Instance();
  if (!sdk->enableDebugger) return;
  if (engine::Text* text = sdk->DebugText.get())
    text->SetText(StringConcat(text->text(), "TN>> ", message));
}

// Joins the parts and ends them with a line break, which the extra 1 in the reservation allows
// for. PrintStatus passes the text shown so far as the first part, so each message becomes a new
// line below the earlier ones.
std::string AdMediation::StringConcat(std::string_view a, std::string_view b, std::string_view c) {
  std::string out;
  out.reserve(a.size() + b.size() + c.size() + 1);
  out.append(a).append(b).append(c).push_back('\n');
  return out;
}

void AdMediation::LogAdEvent(std::string_view name) {
  GenericSingletonClass<FirebaseManager>::Instance()->LogFirebaseEvent("Ads_", std::string(name),
                                                                       -1);
}

// The loads of all the formats take their request from here, so a setting added here reaches each
// of them.
ads::AdRequest AdMediation::CreateAdRequest() {
  return ads::AdRequest{};
}

// ------------------------------------------------------------------ start-up

void AdMediation::Init() {
  PrintStatus("Initialization started at: " + LocalNow());
  // Bound before anything can load: the interstitial and rewarded requests are dropped while this
  // reference is empty.
  dataOwner_ = GenericSingletonClass<TavrinSDK>::Instance();

  // Two stored values decide consent. An "npa" entry wins if there is one; otherwise the first
  // character of the purpose-consent string is taken. With "1011" stored and no "npa", NPA ends as
  // "1"; with neither stored, the default "0" stays "0".
  NPA = engine::Prefs::GetString("IABTCF_PurposeConsents", "0");
  PrintStatus("NPA string: " + NPA);
  std::string npa = engine::Prefs::GetString("npa", "-1");
  // "-1" is the default passed to the read just above, so it means that no "npa" entry is stored.
  if (npa == "-1") {
    if (NPA.empty()) {
      // Nothing to go by: no consent is the safe reading.
      engine::Log::Warning(
          "ads: the stored consent string is empty and no \"npa\" is stored; treating it as no "
          "consent (\"0\")");
      npa = "0";
    } else {
      npa = NPA.substr(0, 1);
    }
  }
  NPA = npa;
  // UnitFor chooses between test and live units by this flag, so it has to be settled before the
  // first load.
  isDebugBuild_ = engine::Application::isDevelopmentBuild();
  SetConsetsForAllAdapters();

  ads::MobileAds::SetRaiseAdEventsOnMainThread(true);
  ads::RequestConfiguration configuration;
  // The configuration is handed over before Initialize, so the test device is already known when
  // the SDK starts.
  configuration.testDeviceIds.push_back(TestDeviceId());
  ads::MobileAds::SetRequestConfiguration(configuration);
  engine::Ref<AdMediation> self = this;
  ads::MobileAds::Initialize([self](const ads::InitializationStatus& status) {
    if (AdMediation* m = self.get()) m->HandleInitCompleteAction(status);
  });

  IsBannerLoadedAdmob = false;
  IsIntersitialLoadedAdmob = false;
  IsPriorityIntersitialLoadedAdmob = false;
  IsRewardAdLoadedAdmob = false;
  IsLoadedMrecAdmob = false;
}

// Only writes a status line, and only for exactly "0" or "1"; another stored value passes without
// a message.
void AdMediation::SetConsetsForAllAdapters() {
  if (NPA == "0")
    PrintStatus("No consent");
  else if (NPA == "1")
    PrintStatus("We got consent");
}

void AdMediation::HandleInitCompleteAction(const ads::InitializationStatus& initstatus) {
  PrintStatus("Initialization Cpmpleted at: " + LocalNow());
  engine::Ref<AdMediation> self = this;
  // The report is queued through the executor instead of running inside the SDK's callback. The
  // lambda copies initstatus because the reference parameter need not outlive this call.
  ads::EventExecutor::ExecuteInUpdate(
      [self, initstatus] {
        if (AdMediation* m = self.get()) m->CheckAdapterInitilization(initstatus);
      },
      handle());
}

// The adapter states are only reported, in the map's order. An adapter that is not ready does not
// hold back the loads started at the end.
void AdMediation::CheckAdapterInitilization(const ads::InitializationStatus& initStatus) {
  const auto& map = initStatus.getAdapterStatusMap();
  PrintStatus(fmt::format("Adapter Staus Map Size {}", map.size()));
  for (const auto& [name, status] : map) {
    if (status.InitializationState == ads::AdapterState::NotReady)
      PrintStatus("Adapter: Not Ready " + name);
    else if (status.InitializationState == ads::AdapterState::Ready)
      PrintStatus("Adapter: Initilized " + name);
  }
  StartCoroutine(LoadAdsPreodically());
}

// Runs through once and does not repeat. Counted from its start, the app-open load comes after
// about 0.25 s, the priority interstitial after 0.5 s and the rewarded ad after 1 s, because two
// waits precede the last. Banners and rewarded interstitials are left to explicit requests.
engine::Routine AdMediation::LoadAdsPreodically() {
  co_await engine::WaitForSeconds(0.25);
  LoadAppOpen();
  co_await engine::WaitForSeconds(0.25);
  LoadPriorityInterstitialAd();
  co_await engine::WaitForSeconds(0.25);
  co_await engine::WaitForSeconds(0.25);
  RequestRewardedAdAdmob();
}

void AdMediation::OpenAdInspector() {
  PrintStatus("Opening Ad inspector.");
  engine::Ref<AdMediation> self = this;
  // A null error means success, so the pointer must be tested before its text is read.
  ads::MobileAds::OpenAdInspector([self](const ads::AdError* error) {
    AdMediation* m = self.get();
    if (!m) return;
    if (error)
      m->PrintStatus("Ad inspector failed to open with error: " + error->ToString());
    else
      m->PrintStatus("Ad inspector opened successfully.");
  });
}

// ------------------------------------------------------------------ registry

void AdMediation::Describe(engine::TypeBuilder<AdMediation>& t) {
  using M = AdMediation;
  // Turns a pointer to a member into a getter that says whether that member holds something. The
  // registry thus sees true or false and never the ad object or the callback itself.
  auto held = [](auto member) {
    return [member](const M& m) { return static_cast<bool>(m.*member); };
  };
  t.Field("isBannerAdmobShowed", &M::isBannerAdmobShowed)
      .Field("BannerHideCalled", &M::BannerHideCalled)
      .Field("IsBannerLoadedAdmob", &M::IsBannerLoadedAdmob)
      .Field("IsBannerLoadedAdmob_P", &M::IsBannerLoadedAdmob_P)
      .Field("IsLoadedMrecAdmob", &M::IsLoadedMrecAdmob)
      .Field("MrecHideCalled", &M::MrecHideCalled)
      .Field("adPosition", &M::adPosition)
      .Field("LoadedBannerPosition", &M::LoadedBannerPosition)
      .Field("IsRewardAdLoadedAdmob", &M::IsRewardAdLoadedAdmob)
      .Field("isRewardedInterLoaded", &M::isRewardedInterLoaded)
      .Field("isRequestedBannerAdmob", &M::isRequestedBannerAdmob)
      .Field("isRequestedMrecAdmob", &M::isRequestedMrecAdmob)
      .Field("isMrecAdmobShowed", &M::isMrecAdmobShowed)
      .Field("isRewardedAdRequested", &M::isRewardedAdRequested)
      .Field("isRewardSuccess", &M::isRewardSuccess)
      .Field("IsIntersitialLoadedAdmob", &M::IsIntersitialLoadedAdmob)
      .Field("IsPriorityIntersitialLoadedAdmob", &M::IsPriorityIntersitialLoadedAdmob)
      .Field("isIntersitialRequested", &M::isIntersitialRequested)
      .Field("isPriorityIntersitialRequested", &M::isPriorityIntersitialRequested)
      .Field("isAppOPenShowingAd", &M::isAppOPenShowingAd)
      .Getter("AdSizeBanner", [](const M& m) { return m.AdSizeBanner.ToString(); })
      .Getter("bannerView", held(&M::bannerView))
      .Getter("mrecViewAdmob", held(&M::mrecViewAdmob))
      .Getter("interstitialAd", held(&M::interstitialAd))
      .Getter("priority_interstitialAd", held(&M::priority_interstitialAd))
      .Getter("rewardedInterstitialAd", held(&M::rewardedInterstitialAd))
      .Field("NPA", &M::NPA)
      .Getter("isDebugBuild", [](const M& m) { return m.isDebugBuild(); })
      .Getter("rewardedAd", held(&M::rewardedAd))
      .Getter("APPOPEN_TIMEOUT",
              [](const M& m) {
                // The registry gets plain seconds as a double: the 4 hours set in the constructor
                // read as 14400.
                return static_cast<double>(
                    std::chrono::duration_cast<std::chrono::seconds>(m.APPOPEN_TIMEOUT).count());
              })
      .Getter("appOpenExpireTime",
              [](const M& m) {
                // Seconds since the clock's epoch, so a default-constructed time point reads as 0.
                return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                               m.appOpenExpireTime.time_since_epoch())
                                               .count());
              })
      .Getter("dataContainer", [](const M& m) { return static_cast<bool>(m.dataOwner_); })
      .Getter("userEarnedReward", held(&M::userEarnedReward))
      .Getter("appOpenAd", held(&M::appOpenAd))
      .Field("isRewardedInterRequested", &M::isRewardedInterRequested);
  // These operations can be called by name through the registry, so renaming a string here breaks
  // such callers even though the C++ still compiles.
  t.Op("Init", &M::Init)
      .Op("OpenAdInspector", &M::OpenAdInspector)
      .Op("RequestBannerAd", &M::RequestBannerAd)
      .Op("ShowBannerAdAdmob", &M::ShowBannerAdAdmob)
      .Op("HideBannerAdAdmob", &M::HideBannerAdAdmob)
      .Op("RequestPriorityIntersitialOnCloseEvent", &M::RequestPriorityIntersitialOnCloseEvent)
      .Op("Priority_ShowInterstitialAdmob", &M::Priority_ShowInterstitialAdmob)
      .Op("RequestRewardedAdAdmob", &M::RequestRewardedAdAdmob)
      .Op("LoadRewaredAdAdmob", &M::LoadRewaredAdAdmob)
      .Op("ShowRewardAdAdmob", &M::ShowRewardAdAdmob)
      .Op("LoadRewardedInterstitial", &M::LoadRewardedInterstitial)
      .Op("ShowRewardedInterstitialAdmob", &M::ShowRewardedInterstitialAdmob)
      .Op("LoadAppOpen", &M::LoadAppOpen)
      .Op("ShowAppOpen", &M::ShowAppOpen)
      .Op("OnAppStateChanged", &M::OnAppStateChanged);
}

}  // namespace game
