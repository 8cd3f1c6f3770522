#pragma once
// Our consent SDK: the consent information update, the consent form that the player answers,
// whether ads may be requested, and the consent status. Each engine has its own state
// (ConsentService.h); these calls reach the running engine's. Main thread only.
//
// Every answer comes back through the engine's main-thread dispatcher in a later frame, never
// inside the call that asked, and is dropped when its owner is gone by then.
//
// The SDK keeps its own record in the preference store: the purpose consent string under
// "IABTCF_PurposeConsents" (one digit per purpose, "1" consented) and whether the consent rules
// apply under "IABTCF_gdprApplies".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Object.h"

namespace consent {

inline constexpr std::string_view kPurposeConsentsKey = "IABTCF_PurposeConsents";
inline constexpr std::string_view kGdprAppliesKey = "IABTCF_gdprApplies";
// The number of purposes in the stored consent string.
inline constexpr int kPurposeCount = 11;

enum class DebugGeography { Disabled, EEA, NotEEA };
std::string_view DebugGeographyName(DebugGeography g);

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// "UNKNOWN", "NOT_REQUIRED", "REQUIRED", "OBTAINED".
std::string_view ConsentStatusName(ConsentStatus s);

// What a test device sees: the debug geography stands in for where the device is, but only on
// a device whose hashed id is in the list.
struct ConsentDebugSettings {
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  ConsentDebugSettings consentDebugSettings;
};

struct FormError {
  int errorCode = 0;
  std::string message;
};

// Null when the call succeeded.
using ErrorCallback = std::function<void(const FormError* error)>;

class ConsentInformation {
 public:
  // Works out whether consent is required here and whether an earlier answer still holds.
  static void Update(const ConsentRequestParameters& request, ErrorCallback onUpdated,
                     engine::ObjectHandle owner = {});
  // Unknown until an update has succeeded in this run.
  static ConsentStatus GetConsentStatus();
  // True once an update has found consent not required, or an answer has been given.
  static bool CanRequestAds();
  // Forgets the stored answer, as the SDK's reset does for testing.
  static void Reset();
};

class ConsentForm {
 public:
  // Loads the form and shows it when the last update found consent required; answers once the
  // player has closed it, or at once (next frame) when no form was needed. Asked before any
  // successful update, it answers with an error.
  static void LoadAndShowConsentFormIfRequired(ErrorCallback onDismissed,
                                               engine::ObjectHandle owner = {});
};

// For the headless driver's `consent KEY VALUE` and tests. Keys:
//   updateError TEXT|none   every information update fails with TEXT
//   formError TEXT|none     every form load fails with TEXT
//   form accept|reject|close   the player's answer on the form: consent to all purposes, to none,
//                           or close it without answering
//   region eea|other        where the device is
//   deviceId HASH|none      this device's hashed id, for the debug settings
// Returns an error text naming the key or the value, empty on success; nothing changes on an
// error.
std::string ApplySetting(std::string_view key, std::string_view value);

}  // namespace consent
