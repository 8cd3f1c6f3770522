/*
 * Spells the ad types as text and checks the shape of ad unit ids. The format names double as the
 * keys that the settings parser matches, so changing one changes which settings are accepted. An
 * AdError keeps a copy of its cause, and its text is built by following that chain.
 */
#include "platform/ads/AdTypes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace ads {

namespace {
bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewardedInterstitial";
    case AdFormat::AppOpen:
      return "appOpen";
  }
  return "unknown";
}

std::string_view AdPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top:
      return "Top";
    case AdPosition::Bottom:
      return "Bottom";
    case AdPosition::TopLeft:
      return "TopLeft";
    case AdPosition::TopRight:
      return "TopRight";
    case AdPosition::BottomLeft:
      return "BottomLeft";
    case AdPosition::BottomRight:
      return "BottomRight";
    case AdPosition::Center:
      return "Center";
  }
  return "Unknown";
}

std::string_view AppStateName(AppState state) {
  return state == AppState::Foreground ? "Foreground" : "Background";
}

std::string AdSize::ToString() const {
  return fmt::format("{}x{}", width, height);
}

std::string ResponseInfo::ToString() const {
  return fmt::format(
      "{{ \"ResponseId\": \"{}\", \"Adapter\": \"{}\", \"AdUnitId\": \"{}\", \"TestAd\": {} }}",
      responseId, adapterName, adUnitId, testAd);
}

AdError::AdError(int code, std::string message, std::string domain)
    : code_(code), message_(std::move(message)), domain_(std::move(domain)) {}

// A caller walking the causes cannot wait for an empty one: at the end of the chain this returns a
// copy of the error itself.
AdError AdError::GetCause() const {
  return cause_ ? *cause_ : *this;
}

void AdError::SetCause(const AdError& cause) {
  // Copying first keeps the chain finite even if an error is made its own cause, since the copy
  // holds the earlier state.
  cause_ = std::make_shared<const AdError>(cause);
}

std::string AdError::ToString() const {
  std::string out = fmt::format("{{ \"Code\": {}, \"Message\": \"{}\", \"Domain\": \"{}\"", code_,
                                message_, domain_);
  if (cause_) out += fmt::format(", \"Cause\": {}", cause_->ToString());
  out += " }";
  return out;
}

bool IsWellFormedAdUnitId(std::string_view id) {
  // "xx-app-pub-" + 16 digits + "/" + 10 digits
  if (id.size() != 38) return false;
  if (!std::islower(static_cast<unsigned char>(id[0])) ||
      !std::islower(static_cast<unsigned char>(id[1])))
    return false;
  // The length check above makes these offsets valid: in "kc-app-pub-7700000000000001/1000000003"
  // the fixed part starts at 2, the publisher digits at 11, the slash is at 27 and the unit digits
  // start at 28.
  return id.substr(2, 9) == "-app-pub-" && AllDigits(id.substr(11, 16)) && id[27] == '/' &&
         AllDigits(id.substr(28, 10));
}

}  // namespace ads
