#pragma once
// The state behind Consent.h for one engine: the settings that choose each answer, the status
// found by the last update and what the form has been asked.

#include <optional>
#include <string>
#include <string_view>

#include "platform/consent/Consent.h"
#include "platform/engine/core/Engine.h"

namespace consent {

class ConsentService : public engine::EngineSystem {
 public:
  enum class Answer { Accept, Reject, Close };
  struct Settings {
    std::string updateError;
    std::string formError;
    Answer form = Answer::Accept;
    bool inEea = true;
    std::string deviceId;
  };

  explicit ConsentService(engine::Engine& engine);
  // The current engine's service, made on first use; null when no engine runs.
  static ConsentService* Running();

  std::string ApplySetting(std::string_view key, std::string_view value);
  const Settings& settings() const { return settings_; }

  void Update(const ConsentRequestParameters& request, ErrorCallback onUpdated,
              engine::ObjectHandle owner);
  void LoadAndShowConsentFormIfRequired(ErrorCallback onDismissed, engine::ObjectHandle owner);
  ConsentStatus status() const { return status_; }
  bool CanRequestAds() const;
  void Reset();

  // How often the form has been put in front of the player in this run.
  int formsShown() const { return formsShown_; }
  // The request of the last update asked for, if any.
  const std::optional<ConsentRequestParameters>& lastRequest() const { return lastRequest_; }

 private:
  void AnswerUpdate(const ConsentRequestParameters& request, const ErrorCallback& onUpdated);
  void AnswerForm(const ErrorCallback& onDismissed);

  Settings settings_;
  ConsentStatus status_ = ConsentStatus::Unknown;
  bool updated_ = false;
  bool underAge_ = false;
  int formsShown_ = 0;
  std::optional<ConsentRequestParameters> lastRequest_;
};

}  // namespace consent
