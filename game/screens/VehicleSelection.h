#pragma once
// The vehicle showroom: one vehicle at a time turning on the stage with its four ratings and,
// until it is owned, its price and a purchase button; browsing slides the next one in from the
// side. Next stores the vehicle and goes on to the level selection; back goes to the main menu.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Registry.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace game {

class LevelLoader;
class RewardAdWait;
class TavrinSDK;

class VehicleSelection : public engine::Behaviour {
  KC_TYPE(VehicleSelection)

 public:
  static constexpr int32_t kRewardCoins = 50;
  static constexpr float kSlideSeconds = 0.5f;
  // How fast the vehicle on the stand turns, degrees per second.
  static constexpr float kTurnDegreesPerSecond = 20;
  // content/prefabs files of the vehicles, by vehicle index, as the play scene drives them.
  static constexpr std::array<std::string_view, 4> kVehiclePrefabs = {"motorbike1", "motorbike2",
                                                                      "van1", "van2"};

  struct Ratings {
    float speed = 0, handling = 0, brake = 0, power = 0;
  };
  // The catalogue by vehicle index; an index outside it is owned, free and has no ratings.
  static int32_t PriceOf(int32_t vehicle);
  static bool IsOwned(int32_t vehicle);
  static Ratings RatingsOf(int32_t vehicle);

  engine::Ref<engine::Text> coinTxt;
  engine::Ref<engine::Text> priceTitle;
  engine::Ref<engine::Text> priceTxt;
  engine::Ref<engine::Slider> speedSlider;
  engine::Ref<engine::Slider> handlingSlider;
  engine::Ref<engine::Slider> brakeSlider;
  engine::Ref<engine::Slider> powerSlider;
  engine::Ref<engine::GameObject> alertPanel;
  engine::Ref<engine::Text> alertTitleTxt;
  engine::Ref<engine::Text> alertDescriptionTxt;
  engine::Ref<engine::GameObject> purchasePanel;
  engine::Ref<engine::Text> purchaseDescriptionTxt;
  engine::Ref<engine::GameObject> earnCoinPanel;
  engine::Ref<engine::GameObject> purchaseBtn;
  engine::Ref<LevelLoader> loader;
  engine::Ref<RewardAdWait> loadAds;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void Forward();
  void Backward();
  // A vehicle already owned is not bought again: no charge, no write, no event.
  void PurchaseVehicle();
  void Next();
  void Back();
  void ShowEarnCoinPanel();
  void AddRewardedCoin();
  void AddEarnedCoins(int32_t coins);
  void CancelDialog();

  int32_t SelectedVehicle() const { return selectedVehicle; }
  bool CanChangeLevel() const { return canChangeLevel; }

  static void Describe(engine::TypeBuilder<VehicleSelection>& t);

 private:
  void SetVehicle();
  void SetVehiclePrice();
  bool IsVehicleAvailable();
  int32_t GetVehiclePrice();
  void Purchase();
  void PlayAnimation(bool isForward);
  void SetAlertPanel(std::string title, std::string message);
  void RewardedVideoCompele();
  engine::GameObject* Model(int32_t index) const;
  void ShowModel(bool shown);
  int32_t ModelCount() const;

  int32_t selectedVehicle = 0;
  engine::Vector3 backwardPosition{-6, 0.4f, 0};
  engine::Vector3 forwardPosition{6, 0.4f, 0};
  engine::Vector3 targetPosition{1, 0.4f, 0};
  bool canChangeLevel = true;

  engine::Ref<TavrinSDK> facade_;
};

}  // namespace game
