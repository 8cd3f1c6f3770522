#pragma once
// The ad facade: the one component every screen asks for ads. Reach it through
// GenericSingletonClass<TavrinSDK>::Instance(); it forwards each request to the AdMediation
// component on its own scene object and collects status lines on an on-screen debug panel.

#include <string>
#include <string_view>

#include "game/services/DataCountainer.h"
#include "game/services/GenericSingletonClass.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class AdMediation;

class TavrinSDK : public GenericSingletonClass<TavrinSDK> {
  KC_TYPE(TavrinSDK)

 public:
  static void Describe(engine::TypeBuilder<TavrinSDK>& t);

  // The live ids, read by the analytics logger's id events.
  const std::string& GetAdmobBannerId() const { return commonIds.bannerAdmobID; }
  const std::string& GetAdmobInterId() const { return commonIds.priority_interAdmobID; }
  const std::string& GetAdmobRewardId() const { return commonIds.rewardAdmobID; }
  const std::string& GetAdmobAppOpenId() const { return commonIds.appOpenAdmobID; }

  bool EnableDebugger() const { return enableDebugger; }
  void EnableDebugger(bool value);

  // Appends "TN>> " + message to the debug text while the debugger is on; nothing otherwise.
  void PrintStatus(std::string_view message);
  // a + b + c + a line break; a result over 3000 characters keeps only its last 1000.
  static std::string StringConcat(std::string_view a, std::string_view b, std::string_view c);

  DataCountainer commonIds;
  engine::Ref<AdMediation> adMediation;
  engine::Ref<engine::GameObject> DebugPanel;
  engine::Ref<engine::Text> DebugText;
  engine::Event<> OnRewardAdReward;
  bool doLoadAds = false;
  bool enableDebugger = false;

 private:
  void EnableDebbuggerPanel();
};

}  // namespace game
