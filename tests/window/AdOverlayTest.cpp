// The house network's full-screen ad as a player sees it: over the whole game while it shows,
// gone once it is closed.

#include "game/services/AdMediation.h"
#include "game/services/TaskHandler.h"
#include "game/services/TavrinSDK.h"
#include "platform/ads/HouseAdNetwork.h"
#include "platform/ads/MobileAds.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/storage/Prefs.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

constexpr Color kSky = Color::Hex(0x9fd8f0);

class AdOverlayTest : public WindowTest {};

TEST_F(AdOverlayTest, ARewardedAdCoversTheGameUntilItIsClosed) {
  Prefs::Install(nullptr);
  game::TaskHandler::tasks.clear();
  engine_->System<RenderSystem>().environment.fog = false;
  MakeCamera({0, 0, -5}, {0, 0, 0}, kSky);
  game::TavrinSDK* sdk = nullptr;
  {
    Engine::ConstructionScope scope(*engine_);
    GameObject* services = engine_->CreateGameObject("Services");
    services->AddComponent<game::AdMediation>();
    sdk = services->AddComponent<game::TavrinSDK>();
  }
  if (!Open()) return;
  for (auto [key, value] :
       {std::pair{"latency", "0.05"}, {"watchSeconds", "30"}, {"initLatency", "0.05"}})
    ASSERT_EQ(ads::ApplySetting(key, value), "") << key;

  // Frames here take real time as they come, so run them until the start-up's loads are answered.
  sdk->ServerInitialized();
  for (int i = 0; i < 3000 && !sdk->isRewardAdLoaded(); ++i) {
    if (i % 200 == 199) sdk->LoadRewardedAd();
    Draw(1);
  }
  ASSERT_TRUE(sdk->isRewardAdLoaded()) << "the house network should have filled the request";
  const Screenshot before = Draw(1);
  EXPECT_LE(Distance(before.Pixel(8, kHeight / 2), Color32::From(kSky)), 3);

  sdk->ShowRewardedAd();
  const Screenshot during = Draw(3);
  ASSERT_TRUE(engine_->System<ads::HouseAdNetwork>().IsShowing());
  // The dark ad panel over the sky at the left edge, the round white close button top right.
  const Color32 edge = during.Pixel(8, kHeight / 2);
  EXPECT_LT(edge.r + edge.g + edge.b, 120) << "the ad panel should cover the game: " << Show(edge);
  auto whiteInCorner = [](const Screenshot& shot) {
    int white = 0;
    for (int y = 10; y < 110; ++y)
      for (int x = kWidth - 110; x < kWidth - 10; ++x)
        white += Distance(shot.Pixel(x, y), {255, 255, 255}) < 30;
    return white;
  };
  EXPECT_LT(whiteInCorner(during), 20) << "the close button waits until closing is allowed";
  // Frames take real time here: draw until the close button's moment has passed.
  Screenshot later;
  for (int i = 0; i < 600 && whiteInCorner(later) < 200; ++i) {
    later = Draw(1);
    SDL_Delay(5);
  }
  EXPECT_GT(whiteInCorner(later), 200) << "no close button drawn in the top-right corner";
  if (const char* shot = std::getenv("KC_AD_SHOT")) {
    std::string error;
    later.WritePng(shot, &error);
  }

  ASSERT_TRUE(ads::CloseShowingAd());
  const Screenshot after = Draw(3);
  EXPECT_FALSE(engine_->System<ads::HouseAdNetwork>().IsShowing());
  EXPECT_LE(Distance(after.Pixel(8, kHeight / 2), Color32::From(kSky)), 3)
      << "the game shows again";
}

}  // namespace
}  // namespace engine::testing
