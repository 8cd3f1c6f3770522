#pragma once
// A fresh engine per test with the ad facade and its mediation on one object, the house network
// set to short, known timings (not those of content/settings.json), and captures of the status
// lines and the "Ads_" analytics events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/services/AdMediation.h"
#include "game/services/FirebaseManager.h"
#include "game/services/GenericSingletonClass.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/storage/Prefs.h"
#include "platform/engine/core/Registry.h"

namespace game::testing {

inline constexpr double kFrame = 1.0 / 60.0;
// The network's answer time and the length of a full-screen ad in these tests.
inline constexpr double kLatency = 0.1;
inline constexpr double kWatch = 2.0;

// Ids the tests load with, so that each request can be told apart by its unit.
inline DataCountainer TestIds() {
  DataCountainer ids;
  ids.BannerAdmobTestID = "kc-app-pub-1111111111111111/0000000001";
  ids.MrecAdmobTestID = ids.BannerAdmobTestID;
  ids.InterAdmobTestID = "kc-app-pub-1111111111111111/0000000002";
  ids.RewardAdmobTestID = "kc-app-pub-1111111111111111/0000000003";
  ids.AppOpenAdmobTestID = "kc-app-pub-1111111111111111/0000000004";
  ids.RewardedInterstitialAdmobTestID = "kc-app-pub-1111111111111111/0000000005";
  ids.bannerAdmobID = "kc-app-pub-2222222222222222/0000000001";
  ids.priority_interAdmobID = "kc-app-pub-2222222222222222/0000000002";
  ids.rewardAdmobID = "kc-app-pub-2222222222222222/0000000003";
  ids.appOpenAdmobID = "kc-app-pub-2222222222222222/0000000004";
  ids.rewardedInterAdmobID = "kc-app-pub-2222222222222222/0000000005";
  return ids;
}

class AdsTest : public ::testing::Test {
 public:
  AdsTest() : wasDevelopment_(engine::Application::isDevelopmentBuild()) {
    TaskHandler::tasks.clear();
    engine::Prefs::Install(nullptr);
    engine::Application::SetDevelopmentBuild(true);
    engine_ = std::make_unique<engine::Engine>();
    for (auto [key, value] :
         std::vector<std::pair<const char*, std::string>>{{"initLatency", "0"},
                                                          {"latency", std::to_string(kLatency)},
                                                          {"fill", "1"},
                                                          {"loadError", "none"},
                                                          {"showError", "none"},
                                                          {"watchSeconds", std::to_string(kWatch)},
                                                          {"closeAfter", "end"},
                                                          {"expireSeconds", "never"},
                                                          {"adapters", "HouseAds=1"}})
      EXPECT_EQ(Network().ApplySetting(key, value), "") << key;
    mainThread_ = std::this_thread::get_id();
    listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view line) {
      if (std::this_thread::get_id() != mainThread_) return;
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(line), engine_ ? engine_->realtimeSinceStartup() : 0});
    });
  }
  ~AdsTest() override {
    engine::Log::RemoveListener(listener_);
    engine_.reset();
    TaskHandler::tasks.clear();
    engine::Application::SetDevelopmentBuild(wasDevelopment_);
  }

  engine::Engine& Engine() { return *engine_; }
  ads::HouseAdNetwork& Network() { return engine_->System<ads::HouseAdNetwork>(); }
  void Set(std::string_view key, std::string_view value) {
    ASSERT_EQ(Network().ApplySetting(key, value), "") << key << " " << value;
  }

  // The facade with its mediation on one object, with TestIds().
  TavrinSDK& Sdk() {
    if (!sdk_) {
      engine::GameObject* go = engine_->CreateGameObject("AdServices");
      go->AddComponent<AdMediation>();
      sdk_ = go->AddComponent<TavrinSDK>();
      sdk_->commonIds = TestIds();
    }
    return *sdk_;
  }
  AdMediation& Mediation() { return *Sdk().adMediation; }
  // ServerInitialized, then long enough for the three start-up loads to have answered.
  void Start() {
    Sdk().ServerInitialized();
    RunFor(1.5);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(kFrame);
  }
  void RunFor(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame - 1e-9))); }
  // Bounded: false when `done` did not come true within maxSeconds.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30) {
    for (int i = 0; i < static_cast<int>(maxSeconds / kFrame); ++i) {
      if (done()) return true;
      engine_->Step(kFrame);
    }
    return done();
  }

  // A registered field of the mediation, private ones included.
  engine::Value Field(std::string_view name) {
    const engine::TypeInfo* type = engine::Registry::Find("AdMediation");
    const engine::FieldInfo* field = type ? type->FindField(name) : nullptr;
    if (!field) {
      ADD_FAILURE() << "no field " << name;
      return {};
    }
    return field->read(Mediation());
  }
  bool Flag(std::string_view name) {
    engine::Value v = Field(name);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
  }

  // Status lines without their "TN>> " prefix, oldest first.
  std::vector<std::string> Status() {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.level == engine::LogLevel::Info && l.text.rfind("TN>> ", 0) == 0)
        out.push_back(l.text.substr(5));
    return out;
  }
  std::vector<std::string> InfoLines() {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.level == engine::LogLevel::Info) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.level == engine::LogLevel::Warning && l.text.rfind("Ads_", 0) != 0)
        out.push_back(l.text);
    return out;
  }
  // When the first status line starting with `prefix` was written, in real time; -1 if never.
  double StatusTime(std::string_view prefix) {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l.text.rfind("TN>> ", 0) == 0 && std::string_view(l.text).substr(5).starts_with(prefix))
        return l.realtime;
    return -1;
  }
  bool HasStatus(std::string_view line) {
    auto s = Status();
    return std::find(s.begin(), s.end(), line) != s.end();
  }
  void ClearLog() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

  // The "Ads_" analytics events reported so far, sent or still queued, in order.
  std::vector<std::string> AdEvents() {
    std::vector<std::string> out;
    for (const std::string& e : analytics::ReceivedEvents())
      if (e.rfind("Ads_", 0) == 0) out.push_back(e);
    for (const std::string& e : GenericSingletonClass<FirebaseManager>::Instance()->LogsPending)
      if (e.rfind("Ads_", 0) == 0) out.push_back(e);
    return out;
  }
  // The events reported from now on.
  std::vector<std::string> EventsSince(size_t mark) {
    auto all = AdEvents();
    return std::vector<std::string>(
        all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }
  size_t Count(const std::vector<std::string>& v, std::string_view item) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), item));
  }

 private:
  struct Line {
    engine::LogLevel level;
    std::string text;
    double realtime;
  };
  bool wasDevelopment_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Ref<TavrinSDK> sdk_;
  std::thread::id mainThread_;
  int listener_ = 0;
  std::mutex mutex_;
  std::vector<Line> lines_;
};

// A screen that pays on the reward event while it is active.
class RewardScreen : public engine::Behaviour {
  KC_TYPE(RewardScreen)

 public:
  void OnEnable() override {
    sdk = GenericSingletonClass<TavrinSDK>::Instance();
    sdk->OnRewardAdReward.Add(this, &RewardScreen::RewardedVideoCompele);
  }
  void OnDisable() override {
    if (TavrinSDK* s = sdk.get())
      s->OnRewardAdReward.Remove(this, &RewardScreen::RewardedVideoCompele);
  }
  void RewardedVideoCompele() { ++paid; }
  int paid = 0;
  engine::Ref<TavrinSDK> sdk;
};

}  // namespace game::testing
