#pragma once
// The plain records of the ads layer: positions and sizes, requests, responses, errors, paid
// values, rewards and the start-up status of each mediation adapter.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;
// "banner", "interstitial", "rewarded", "rewardedInterstitial", "appOpen": the setting names.
std::string_view AdFormatName(AdFormat format);

// The codes are the ones the game stores and compares: top 0 ... centre 6.
enum class AdPosition : int {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};
std::string_view AdPositionName(AdPosition position);

// In density-independent pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
  bool operator==(const AdSize&) const = default;
  std::string ToString() const;
};

// What a load sends along. The game sends empty ones; the fields are there so a request is a
// real value that a network may read.
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

// Devices listed here are always served test ads, whatever unit they ask for.
struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

// Who filled a request.
struct ResponseInfo {
  std::string responseId;
  std::string adapterName;
  std::string adUnitId;
  bool testAd = false;
  std::string ToString() const;
};

class AdError {
 public:
  AdError() = default;
  AdError(int code, std::string message, std::string domain = "house");
  int GetCode() const { return code_; }
  const std::string& GetMessage() const { return message_; }
  const std::string& GetDomain() const { return domain_; }
  // The deeper error behind this one; the error itself when there is none.
  AdError GetCause() const;
  void SetCause(const AdError& cause);
  std::string ToString() const;

 private:
  int code_ = 0;
  std::string message_;
  std::string domain_ = "house";
  std::shared_ptr<const AdError> cause_;
};

class LoadAdError : public AdError {
 public:
  using AdError::AdError;
  // The codes the house network answers with.
  static constexpr int kInternal = 0;
  static constexpr int kInvalidRequest = 1;
  static constexpr int kNetwork = 2;
  static constexpr int kNoFill = 3;
};

// A value earned by one impression, in micro-units of the currency.
struct AdValue {
  std::string CurrencyCode;
  int64_t Value = 0;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

enum class AdapterState { NotReady = 0, Ready = 1 };

struct AdapterStatus {
  AdapterState InitializationState = AdapterState::NotReady;
  std::string Description;
  int Latency = 0;  // milliseconds
};

class InitializationStatus {
 public:
  InitializationStatus() = default;
  explicit InitializationStatus(std::map<std::string, AdapterStatus> adapters)
      : adapters_(std::move(adapters)) {}
  // Adapter name → its status, in name order.
  const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return adapters_; }

 private:
  std::map<std::string, AdapterStatus> adapters_;
};

// The app-state codes: background 0, foreground 1.
enum class AppState { Background = 0, Foreground = 1 };
std::string_view AppStateName(AppState state);

// The publisher part, a slash and a ten-digit unit number: 38 characters in all
// ("kc-app-pub-7700000000000001/1000000003").
bool IsWellFormedAdUnitId(std::string_view id);

}  // namespace ads
