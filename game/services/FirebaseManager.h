#pragma once
// The game's one way to report what players and ads do: flat event names sent to the analytics
// SDK, queued until the SDK is ready. Kept for the whole run; reach it through
// GenericSingletonClass<FirebaseManager>::Instance().

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/GenericSingletonClass.h"
#include "platform/analytics/DependencyStatus.h"
#include "platform/engine/core/Registry.h"

namespace game {

class FirebaseManager : public GenericSingletonClass<FirebaseManager> {
  KC_TYPE(FirebaseManager)

 public:
  // "\s+" for the names: any run of ASCII whitespace (space, \t, \n, \v, \f, \r). A table made
  // once, at compile time; a scan over it does what the regular expression would, far cheaper
  // than std::regex on every event.
  class WhitespacePattern {
   public:
    constexpr WhitespacePattern() {
      for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        space_[static_cast<unsigned char>(c)] = true;
    }
    bool IsSpace(char c) const { return space_[static_cast<unsigned char>(c)]; }
    // Appends `input` to `out` with every run of whitespace replaced by `replacement`.
    void AppendReplaced(std::string& out, std::string_view input,
                        std::string_view replacement) const;

   private:
    std::array<bool, 256> space_{};
  };

  // The creation step: the singleton base's, then the build kind.
  void Awake() override;

  // Sends scene + eventLog + value ("GP" "LevelStarted_Level_" 3 → "GPLevelStarted_Level_3"),
  // each part's whitespace runs made "_"; a negative value is left off. Queued until ready.
  void LogFirebaseEvent(const std::string& scene, const std::string& eventLog, int value);
  // Starts the SDK: the dependency check, then, if it passes, the service is ready.
  void InstantiateFirebase();
  std::string ReplaceWhitespace(const std::string& input, const std::string& replacement);
  // The four ad-unit id events, 10 to 13 s from now.
  void LogsIds();
  void DebugLog(const std::string& s);

  bool FirebaseInitialized() const { return firebaseInitialized; }
  void FirebaseInitialized(bool value) { firebaseInitialized = value; }

  static void Describe(engine::TypeBuilder<FirebaseManager>& t);

  // Names waiting to be sent, oldest first.
  std::vector<std::string> LogsPending;

 protected:
  bool firebaseInitialized = false;

  virtual bool SubscribeToTopicOnStart() const { return true; }

 private:
  void InitializeFirebase();
  void PendingLogger();
  // Sends one name to the SDK, echoed to the log in development builds or with the ad facade's
  // debugger on.
  void Send(const std::string& name);
  std::string EventName(std::string_view scene, std::string_view eventLog, int value) const;

  static std::string StringConcat(std::string_view a, std::string_view b);
  // a + b + the last seven characters of c (all of c when it is shorter, with a warning).
  static std::string StringConcat(std::string_view a, std::string_view b, std::string_view c);

  bool isDebugBuild = false;
  analytics::DependencyStatus dependencyStatus = analytics::DependencyStatus::UnavailableOther;
  std::string topic = "TestTopic";
  static const WhitespacePattern sWhitespace;
};

}  // namespace game
