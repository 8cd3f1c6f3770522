#include "game/services/TavrinSDK.h"

#include "platform/engine/Text.h"

namespace game {

namespace {
constexpr size_t kDebugTextLimit = 3000;
constexpr size_t kDebugTextKept = 1000;
}  // namespace

void TavrinSDK::Describe(engine::TypeBuilder<TavrinSDK>& t) {
  t.Field("DebugPanel", &TavrinSDK::DebugPanel)
      .Field("DebugText", &TavrinSDK::DebugText)
      .Field("doLoadAds", &TavrinSDK::doLoadAds)
      .Field("enableDebugger", &TavrinSDK::enableDebugger)
      .Getter("GetAdmobBannerId", [](const TavrinSDK& s) { return s.GetAdmobBannerId(); })
      .Getter("GetAdmobInterId", [](const TavrinSDK& s) { return s.GetAdmobInterId(); })
      .Getter("GetAdmobRewardId", [](const TavrinSDK& s) { return s.GetAdmobRewardId(); })
      .Getter("GetAdmobAppOpenId", [](const TavrinSDK& s) { return s.GetAdmobAppOpenId(); })
      .Getter("EnableDebugger", [](const TavrinSDK& s) { return s.EnableDebugger(); });
  t.Op("EnableDebugger", static_cast<void (TavrinSDK::*)(bool)>(&TavrinSDK::EnableDebugger));
}

void TavrinSDK::EnableDebugger(bool value) {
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
  if (out.size() > kDebugTextLimit) out.erase(0, out.size() - kDebugTextKept);
  return out;
}

void TavrinSDK::EnableDebbuggerPanel() {
  if (engine::GameObject* panel = DebugPanel.get()) panel->SetActive(enableDebugger);
}

}  // namespace game
