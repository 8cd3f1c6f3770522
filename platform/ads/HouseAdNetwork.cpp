/*
 * Plays the ad service for the game: it answers load requests after a delay, runs one full-screen
 * ad at a time, and reports through events. Initializations and loads are recorded with a due
 * time, and Tick, run in the engine's input phase, finishes them and then moves the ad on screen
 * forward. Results pass through Deliver, which either queues them for Tick or runs them at once.
 * Most settings are read when needed, so a change can affect a request or an ad already under way.
 */
#include "platform/ads/HouseAdNetwork.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <random>

#include "platform/ads/AdOverlay.h"
#include "platform/ads/BannerView.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/core/Log.h"

namespace ads {

namespace {

constexpr const char* kAdapterName = "HouseAds";
// What one impression earns, in micro-units: the paid events carry it.
constexpr int64_t kImpressionMicros = 1500;

// Counts from 1, so the default networkId of 0 in LoadedAd matches no network.
uint64_t NextNetworkId() {
  static uint64_t next = 0;
  return ++next;
}

bool IsRewardFormat(AdFormat f) {
  return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

}  // namespace

HouseAdNetwork::HouseAdNetwork(engine::Engine& engine)
    : HouseAdNetwork(engine, LoadNetworkSettings(SettingsFile())) {}

HouseAdNetwork::HouseAdNetwork(engine::Engine& engine, NetworkSettings settings)
    : engine_(engine), settings_(std::move(settings)), id_(NextNetworkId()) {
  // The handler captures this, so the destructor has to remove it.
  phaseHandler_ = engine_.AddPhaseHandler(engine::Phase::Input, [this] { Tick(); });
  overlay_ = std::make_unique<AdOverlay>(engine_);
}

HouseAdNetwork::~HouseAdNetwork() {
  engine_.RemovePhaseHandler(phaseHandler_);
  // Balances the hold taken in Show, which would otherwise outlast the network.
  if (showing_) engine_.ReleaseGameTime();
}

HouseAdNetwork* HouseAdNetwork::Running() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  return &engine::Engine::Current().System<HouseAdNetwork>();
}

HouseAdNetwork* HouseAdNetwork::Find() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  return engine::Engine::Current().FindSystem<HouseAdNetwork>();
}

std::string HouseAdNetwork::ApplySetting(std::string_view key, std::string_view value) {
  return settings_.Apply(key, value);
}

// ------------------------------------------------------------------ start-up and inspector

void HouseAdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  // The due time is fixed now; a later change of initLatency does not move it. Even with 0 the
  // callback waits for a Tick.
  inits_.emplace_back(now() + settings_.initLatency, std::move(onComplete));
}

void HouseAdNetwork::OpenAdInspector(std::function<void(const AdError*)> onResult) {
  if (!initialized_) {
    AdError e(0, "The ads SDK has not been initialized.");
    // The error is captured by value because the lambda may run after this function has returned;
    // the pointer given to onResult is good only during that call.
    Deliver([onResult, e] {
      if (onResult) onResult(&e);
    });
    return;
  }
  inspectorOpen_ = true;
  std::string adapters;
  for (auto& [name, s] : settings_.adapters)
    adapters += fmt::format(" {}={}", name, static_cast<int>(s.InitializationState));
  engine::Log::Info("ads inspector: adapters{}; {} requests so far; test devices: {}", adapters,
                    issued_.size(), requestConfiguration_.testDeviceIds.size());
  Deliver([onResult] {
    if (onResult) onResult(nullptr);
  });
}

// ------------------------------------------------------------------ loads

void HouseAdNetwork::RequestFill(AdFormat format, std::string adUnitId, const AdRequest& request,
                                 std::function<void(const FillResult&)> done) {
  (void)request;  // our network targets nothing
  // Copies the id before the next statement moves it. The record counts the request whatever its
  // answer will be.
  issued_.push_back({format, adUnitId, now()});
  pending_.push_back(
      {format, std::move(adUnitId), now() + settings_.For(format).latency, std::move(done)});
}

int HouseAdNetwork::LoadsIssued(AdFormat format) const {
  return static_cast<int>(std::count_if(issued_.begin(), issued_.end(),
                                        [&](const IssuedLoad& l) { return l.format == format; }));
}

void HouseAdNetwork::Answer(Pending& p) {
  const FormatSettings& s = settings_.For(p.format);
  FillResult r;
  if (!IsWellFormedAdUnitId(p.adUnitId)) {
    r.error = LoadAdError(LoadAdError::kInvalidRequest,
                          fmt::format("Invalid ad unit id \"{}\".", p.adUnitId));
  } else if (!s.loadError.empty()) {
    r.error = LoadAdError(LoadAdError::kNetwork, s.loadError);
  } else if (s.fill < 1.0 && (s.fill <= 0.0 || std::uniform_real_distribution<double>(
                                                   0, 1)(engine_.random()) >= s.fill)) {
    // With a fill of 0.25, a draw of 0.6 ends here and a draw of 0.1 gets an ad. A fill of 1 or 0
    // is settled without drawing, so it does not advance the engine's random sequence.
    r.error = LoadAdError(LoadAdError::kNoFill, "No fill.");
  } else {
    r.loaded.format = p.format;
    r.loaded.adUnitId = p.adUnitId;
    r.loaded.networkId = id_;
    r.loaded.response.responseId = fmt::format("house-{}", nextResponse_++);
    r.loaded.response.adapterName = kAdapterName;
    r.loaded.response.adUnitId = p.adUnitId;
    r.loaded.response.testAd = !requestConfiguration_.testDeviceIds.empty();
    // Counted from the answer, not the request: answered at 100 with expireSeconds 3600, the ad
    // expires at 3700.
    r.loaded.expiresAt =
        s.expireSeconds > 0 ? now() + s.expireSeconds : std::numeric_limits<double>::infinity();
  }
  Deliver([done = std::move(p.done), r = std::move(r)] { done(r); });
}

// ------------------------------------------------------------------ full-screen ads

void HouseAdNetwork::Show(std::shared_ptr<FullScreenAd> ad,
                          std::function<void(const Reward&)> onReward) {
  if (!ad) return;
  auto fail = [&](int code, std::string message) {
    Deliver(
        [ad, e = AdError(code, std::move(message))] { ad->OnAdFullScreenContentFailed.Raise(e); });
  };
  const FormatSettings& s = settings_.For(ad->format());
  if (ad->destroyed_) return fail(FullScreenAd::kAdNotReady, "The ad has been destroyed.");
  if (ad->loaded_.networkId != id_)
    return fail(FullScreenAd::kAdNotReady, "The ad was loaded in another session.");
  if (ad->shown_) return fail(FullScreenAd::kAdReused, "The ad has already been shown.");
  if (now() >= ad->loaded_.expiresAt) return fail(FullScreenAd::kAdExpired, "The ad has expired.");
  // The refusals up to here leave shown_ alone, so an ad turned away because another is showing
  // can be tried again later.
  if (showing_) return fail(FullScreenAd::kAnotherAdShowing, "Another ad is already showing.");
  // Used up either way: a failed show is not tried again with the same ad.
  ad->shown_ = true;
  if (!s.showError.empty()) return fail(FullScreenAd::kShowInternal, s.showError);

  Showing sh;
  sh.ad = ad;
  sh.onReward = std::move(onReward);
  sh.startedAt = now();
  // A hold, not a time scale of 0: a reward paid during the ad may set the game's speed (a
  // revive does), and that must wait for the close.
  engine_.HoldGameTime();
  if (engine::AudioSystem* audio = engine_.FindSystem<engine::AudioSystem>()) {
    sh.savedVolume = audio->masterVolume();
    audio->SetMasterVolume(0);
  }
  // Set before the overlay opens and the events go out, since a handler run at once may already
  // ask about the showing ad or close it.
  showing_ = std::move(sh);
  // A negative watch time turns off the countdown, for an ad that has no length and does not close
  // by itself.
  overlay_->Open(
      ad->format(),
      s.close == FormatSettings::Close::Never && s.watchSeconds <= 0 ? -1 : s.watchSeconds,
      [this] { CloseShowingAd(); });
  Deliver([ad] { ad->OnAdFullScreenContentOpened.Raise(); });
  Deliver([ad] { ad->OnAdImpressionRecorded.Raise(); });
  Deliver([ad] { ad->OnAdPaid.Raise(AdValue{"USD", kImpressionMicros}); });
}

std::optional<HouseAdNetwork::ShowingAd> HouseAdNetwork::showing() const {
  if (!showing_) return std::nullopt;
  return ShowingAd{showing_->ad->format(), showing_->ad->adUnitId(), now() - showing_->startedAt,
                   settings_.For(showing_->ad->format()).watchSeconds, showing_->rewardPaid};
}

// rewardPaid is set whatever the format and means that the ad has played to its end. It is set
// before delivery so that the reward cannot be paid twice, and the callback is copied because the
// queued event can outlive showing_.
void HouseAdNetwork::PayReward() {
  if (!showing_ || showing_->rewardPaid) return;
  showing_->rewardPaid = true;
  if (!IsRewardFormat(showing_->ad->format()) || !showing_->onReward) return;
  Deliver([fn = showing_->onReward] { fn(FullScreenAd::HouseReward()); });
}

void HouseAdNetwork::CloseShowing() {
  if (!showing_) return;
  // The state is moved out and cleared first, so a handler of the closed event can show another
  // ad.
  Showing sh = std::move(*showing_);
  showing_.reset();
  engine_.ReleaseGameTime();
  if (sh.savedVolume)
    if (engine::AudioSystem* audio = engine_.FindSystem<engine::AudioSystem>())
      audio->SetMasterVolume(*sh.savedVolume);
  overlay_->Close();
  Deliver([ad = sh.ad] { ad->OnAdFullScreenContentClosed.Raise(); });
}

// Closing at 3 seconds of a 5-second ad pays nothing; closing at 5.01 pays first, so the reward is
// delivered before the closed event.
bool HouseAdNetwork::CloseShowingAd() {
  if (!showing_) return false;
  // Watched to the end but not yet noticed by a frame: that still counts.
  if (now() - showing_->startedAt >= settings_.For(showing_->ad->format()).watchSeconds)
    PayReward();
  CloseShowing();
  return true;
}

bool HouseAdNetwork::ClickShowingAd() {
  if (!showing_) return false;
  Deliver([ad = showing_->ad] { ad->OnAdClicked.Raise(); });
  return true;
}

void HouseAdNetwork::Advance(double t) {
  if (!showing_) return;
  const FormatSettings& s = settings_.For(showing_->ad->format());
  double elapsed = t - showing_->startedAt;
  // Stays infinite for Close::Never. With watchSeconds 5, AtEnd closes at 5 and pays in the same
  // frame, while After with closeAfterSeconds 3 closes at 3 unpaid.
  double closeAt = std::numeric_limits<double>::infinity();
  if (s.close == FormatSettings::Close::AtEnd) closeAt = s.watchSeconds;
  if (s.close == FormatSettings::Close::After) closeAt = s.closeAfterSeconds;
  // A close that comes first leaves the reward unpaid, even when one frame passes both times.
  if (elapsed >= s.watchSeconds && s.watchSeconds <= closeAt) PayReward();
  if (elapsed >= closeAt) {
    CloseShowing();
    return;
  }
  overlay_->Advance(elapsed, showing_->rewardPaid);
}

// ------------------------------------------------------------------ banners

void HouseAdNetwork::Track(const std::shared_ptr<BannerView>& banner) {
  // The list holds weak pointers, so it does not keep banners alive; entries of freed ones are
  // dropped whenever a new one arrives.
  std::erase_if(banners_, [](const std::weak_ptr<BannerView>& w) { return w.expired(); });
  banners_.push_back(banner);
}

int HouseAdNetwork::bannersOnScreen() const {
  int n = 0;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->isOnScreen()) ++n;
  return n;
}

// ------------------------------------------------------------------ frames and events

void HouseAdNetwork::Deliver(std::function<void()> event) {
  if (eventsOnMainThread_) {
    events_.push_back(std::move(event));
    return;
  }
  RaiseNow(event);
}

void HouseAdNetwork::RaiseNow(const std::function<void()>& event) {
  // A throwing handler is logged here, so the events queued after it still run.
  try {
    event();
  } catch (const std::exception& e) {
    engine::Log::Error("ads: an ad event handler failed: {}", e.what());
  } catch (...) {
    engine::Log::Error("ads: an ad event handler failed");
  }
}

void HouseAdNetwork::Tick() {
  const double t = now();
  // Events made by the game's own calls last frame go first, in the order made.
  std::deque<std::function<void()>> earlier;
  earlier.swap(events_);

  if (!inits_.empty()) {
    std::vector<std::function<void(const InitializationStatus&)>> due;
    std::vector<std::pair<double, std::function<void(const InitializationStatus&)>>> later;
    for (auto& entry : inits_) {
      if (entry.first <= t)
        due.push_back(std::move(entry.second));
      else
        later.push_back(std::move(entry));
    }
    // Swapped before the callbacks run, because one delivered at once may call Initialize again
    // and add to inits_.
    inits_.swap(later);
    for (auto& fn : due) {
      initialized_ = true;
      Deliver([fn = std::move(fn), status = InitializationStatus(settings_.adapters)] {
        if (fn) fn(status);
      });
    }
  }
  if (!pending_.empty()) {
    std::vector<Pending> due, later;
    // Due requests keep the order they were made in, not that of their due times: one made first
    // and due at 2.0 is answered before one due at 1.5 if a single frame passes both.
    for (Pending& p : pending_) (p.dueAt <= t ? due : later).push_back(std::move(p));
    pending_.swap(later);
    for (Pending& p : due) Answer(p);
  }
  Advance(t);

  std::deque<std::function<void()>> made;
  made.swap(events_);
  // What handlers raise from here on waits for the next frame.
  for (auto& e : earlier) RaiseNow(e);
  for (auto& e : made) RaiseNow(e);
}

}  // namespace ads
