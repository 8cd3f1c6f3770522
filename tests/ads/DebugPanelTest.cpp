/*
 * Builds the kept services object as the game does and checks that its facade comes with a debug
 * panel and text already attached, and that the debugger switch governs both the panel's
 * visibility and whether status lines reach the text.
 */
#include <gtest/gtest.h>

#include "game/scenes/KeptServices.h"
#include "game/services/TavrinSDK.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/ads/AdsTestSupport.h"

namespace game::testing {
namespace {

class DebugPanelTest : public AdsTest {
 protected:
  // The flag is static and outlives the test, so it is put back to keep later tests starting with
  // the panel off.
  ~DebugPanelTest() override { TavrinSDK::debuggerAtStart = false; }
  TavrinSDK& Made() {
    engine::Engine::ConstructionScope scope(Engine());
    MakeServicesObject();
    engine::GameObject* services = Engine().FindByPath("Services");
    EXPECT_NE(services, nullptr);
    return *services->GetComponent<TavrinSDK>();
  }
};

TEST_F(DebugPanelTest, TheKeptServicesCarryAPanelThatShowsOnlyWhileTheDebuggerIsOn) {
  TavrinSDK& sdk = Made();
  ASSERT_NE(sdk.DebugPanel.get(), nullptr);
  ASSERT_NE(sdk.DebugText.get(), nullptr);
  EXPECT_FALSE(sdk.DebugPanel->activeSelf());
  // A line printed while the debugger is off is dropped, not saved: the text checked further down
  // holds just the later line.
  sdk.PrintStatus("unseen");
  EXPECT_EQ(sdk.DebugText->text(), "");

  sdk.EnableDebugger(true);
  EXPECT_TRUE(sdk.DebugPanel->activeSelf());
  sdk.PrintStatus("Rewarded loaded");
  EXPECT_EQ(sdk.DebugText->text(), "TN>> Rewarded loaded\n");
  // The strip the facade moves out of a banner's way is the panel's first child.
  ASSERT_GT(sdk.DebugPanel->transform().childCount(), 0);
  EXPECT_NE(
      sdk.DebugPanel->transform().GetChild(0)->gameObject().GetComponent<engine::RectTransform>(),
      nullptr);

  sdk.EnableDebugger(false);
  EXPECT_FALSE(sdk.DebugPanel->activeSelf());
}

TEST_F(DebugPanelTest, ADevelopmentBuildCanStartWithThePanelOn) {
  // Set before Made(), since the flag takes effect while the services are being built.
  TavrinSDK::debuggerAtStart = true;
  TavrinSDK& sdk = Made();
  EXPECT_TRUE(sdk.enableDebugger);
  ASSERT_NE(sdk.DebugPanel.get(), nullptr);
  EXPECT_TRUE(sdk.DebugPanel->activeSelf());
}

}  // namespace
}  // namespace game::testing
