/*
 * Builds a full-screen ad out of UI objects and runs its countdown, reward line and close button.
 * Open makes the whole tree, keeps references to the parts that change and calls Advance once to
 * set them. Later calls to Advance pass the total seconds elapsed, not a step, and whether the
 * reward is paid. The close button leads to PressClose, which may ask for a second tap before it
 * calls onClose_; taking the overlay down is the work of Close. Open and the destructor also call
 * Close, so one AdOverlay holds at most one ad at a time.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace ads {

namespace {

using engine::Color;

constexpr Color kNight = Color::Hex(0x2b1330);  // the ad's deep plum
constexpr Color kSauce = Color::Hex(0xe63946);  // the bottle
constexpr Color kSauceDark = Color::Hex(0xa4161a);
constexpr Color kCream = Color::Hex(0xfff3e0);
constexpr Color kMustard = Color::Hex(0xffc93c);
constexpr Color kInk = Color::Hex(0x2b1330);

// The one point serves as both anchors and the pivot, so position runs from that point of the
// parent to the same point of the child: {1, 1} with {-30, -30} puts the child's top right corner
// 30 units in from the parent's.
engine::RectTransform* Child(engine::Engine& e, const char* name, engine::Transform* parent,
                             engine::Vector2 anchor, engine::Vector2 position,
                             engine::Vector2 size) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(anchor);
  rt->SetAnchoredPosition(position);
  rt->SetSize(size);
  return rt;
}

engine::Image* Block(engine::Engine& e, const char* name, engine::Transform* parent,
                     engine::Vector2 position, engine::Vector2 size, Color colour, float radius) {
  engine::RectTransform* rt = Child(e, name, parent, {0.5f, 0.5f}, position, size);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  auto* image = rt->gameObject().AddComponent<engine::Image>(colour);
  image->SetCornerRadius(radius);
  // Keeps decoration out of touch tests, so that it cannot take a press from the close button.
  image->SetRaycastTarget(false);
  return image;
}

engine::Text* Label(engine::Engine& e, const char* name, engine::Transform* parent,
                    std::string text, int size, Color colour = Color::white()) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->AddComponent<engine::RectTransform>()->Stretch();
  auto* t = go->AddComponent<engine::Text>(std::move(text));
  t->SetFontSize(size);
  t->SetColor(colour);
  t->SetAlignment(engine::Text::Alignment::MiddleCenter);
  return t;
}

engine::Text* LabelAt(engine::Engine& e, const char* name, engine::Transform* parent,
                      engine::Vector2 position, engine::Vector2 size, std::string text, int font,
                      Color colour) {
  engine::RectTransform* rt = Child(e, name, parent, {0.5f, 0.5f}, position, size);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  return Label(e, "Label", &rt->transform(), std::move(text), font, colour);
}

// The product: a bottle of hot sauce with a cream label and a mustard star.
void Bottle(engine::Engine& e, engine::Transform* stage) {
  // A radius of 260 is half of 520, which rounds the square into a circle.
  Block(e, "Glow", stage, {-430, -20}, {520, 520}, Color(1, 0.79f, 0.24f, 0.16f), 260);
  Block(e, "Cap", stage, {-430, 215}, {92, 60}, kInk, 14);
  Block(e, "Neck", stage, {-430, 165}, {70, 70}, kSauceDark, 10);
  Block(e, "Body", stage, {-430, -40}, {230, 360}, kSauce, 70);
  Block(e, "Shine", stage, {-500, 0}, {28, 220}, Color(1, 1, 1, 0.3f), 14);
  Block(e, "Label", stage, {-430, -50}, {190, 150}, kCream, 20);
  icons::Add(*stage, icons::kStar, 84, kMustard, -430, -30);
  LabelAt(e, "Brand", stage, {-430, -100}, {190, 40}, "ZAP!", 30, kSauceDark);
}

}  // namespace

AdOverlay::~AdOverlay() {
  Close();
}

void AdOverlay::Open(AdFormat format, double watchSeconds, std::function<void()> onClose) {
  // An ad still open is dropped here without a call to its onClose_, which is replaced further
  // down.
  Close();
  engine::Engine& e = engine_;
  engine::Engine::ConstructionScope scope(e);
  engine::GameObject* root = e.CreateGameObject("HouseAdOverlay");
  root->AddComponent<engine::RectTransform>();
  // Laid out for 1920 x 1080 like the game's screens, so it reads the same on every phone.
  auto* scaler = root->AddComponent<engine::CanvasScaler>();
  scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1920, 1080});
  scaler->SetMatchWidthOrHeight(1);
  // Over every canvas the game makes, and first to take touches.
  root->AddComponent<engine::Canvas>()->SetSortOrder(std::numeric_limits<int>::max());
  // The overlay outlives a scene load, so it stays up until Close destroys it.
  e.DontDestroyOnLoad(root);
  engine::Transform* top = &root->transform();

  engine::GameObject* panel = e.CreateGameObject("Panel", top);
  panel->AddComponent<engine::RectTransform>()->Stretch();
  panel->AddComponent<engine::Image>(kNight);
  engine::Transform* stage = &panel->transform();

  Bottle(e, stage);
  LabelAt(e, "Name", stage, {260, 230}, {900, 130}, "Zesty Zap", 110, kMustard);
  LabelAt(e, "Tagline", stage, {260, 100}, {900, 80}, "The hot sauce that rides with you", 46,
          kCream);
  LabelAt(e, "Pitch", stage, {260, 20}, {900, 70}, "One drop wakes up any dish in town", 38,
          Color(1, 0.95f, 0.88f, 0.85f));
  engine::Image* offer = Block(e, "Offer", stage, {260, -110}, {520, 100}, kSauce, 50);
  Label(e, "Label", &offer->transform(), "Ask your courier!", 44);

  // The ad's own marks: the badge top left, the seconds beside it, the reward line below.
  engine::RectTransform* badge = Child(e, "Badge", stage, {0, 1}, {30, -30}, {110, 64});
  auto* badgeImage = badge->gameObject().AddComponent<engine::Image>(kMustard);
  badgeImage->SetCornerRadius(16);
  badgeImage->SetRaycastTarget(false);
  engine::RectTransform* adText = Child(e, "AdText", stage, {0, 1}, {30, -30}, {110, 64});
  auto* ad = adText->gameObject().AddComponent<engine::Text>("Ad");
  ad->SetFontSize(40);
  ad->SetColor(kInk);
  ad->SetAlignment(engine::Text::Alignment::MiddleCenter);

  engine::RectTransform* count = Child(e, "Countdown", stage, {0, 1}, {160, -30}, {100, 64});
  auto* pill = count->gameObject().AddComponent<engine::Image>(Color(1, 1, 1, 0.16f));
  pill->SetCornerRadius(32);
  pill->SetRaycastTarget(false);
  countdown_ = Label(e, "Label", &count->transform(), "", 40, kCream);

  // Only these two formats show the reward line and make PressClose warn before an early close.
  const bool rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
  engine::RectTransform* line = Child(e, "RewardLine", stage, {0.5f, 0}, {0, 60}, {1500, 80});
  rewardLine_ = Label(e, "Label", &line->transform(), "", 44, kCream);
  line->gameObject().SetActive(rewarded);

  engine::RectTransform* close = Child(e, "CloseButton", stage, {1, 1}, {-30, -30}, {110, 110});
  auto* image = close->gameObject().AddComponent<engine::Image>(Color::white());
  image->SetCornerRadius(55);
  auto* button = close->gameObject().AddComponent<engine::Button>();
  button->SetTargetGraphic(image);
  icons::Add(close->transform(), icons::kClose, 64, kInk);
  button->onClick.Add(this, "close", [this] { PressClose(); });
  // Hidden at first; Advance shows it once the elapsed time reaches closeAt.
  close->gameObject().SetActive(false);

  root_ = root;
  close_ = &close->gameObject();
  onClose_ = std::move(onClose);
  rewarded_ = rewarded;
  paid_ = false;
  warned_ = false;
  watch_ = watchSeconds;
  // Advance works out -1 for an endless ad and 0 or more otherwise, so -2 matches neither and the
  // first call is sure to write the countdown.
  shownSeconds_ = -2;
  // Comes last because Advance returns at once without root_ and reads watch_, warned_ and
  // shownSeconds_.
  Advance(0, false);
}

void AdOverlay::Advance(double elapsed, bool rewardPaid) {
  if (!root_) return;
  paid_ = rewardPaid;
  elapsed_ = elapsed;
  // A negative watch time stands for an ad without a set length: it has no countdown, and its
  // close button waits for kCloseAfterSeconds.
  const bool endless = watch_ < 0;
  const double left = endless ? -1 : std::max(0.0, watch_ - elapsed);
  if (engine::Text* text = countdown_.get()) {
    // Rounded up, so that 0 appears only when the time is over: 4.2 seconds left reads 5 and 0.1
    // reads 1.
    const int whole = left < 0 ? -1 : static_cast<int>(std::ceil(left));
    // The text is set only when the whole second changes, however often Advance is called.
    if (whole != shownSeconds_) {
      shownSeconds_ = whole;
      text->SetText(whole < 0 ? std::string() : std::to_string(whole));
      // The label's parent is the pill behind it, so an endless ad hides both together.
      text->transform().parent()->gameObject().SetActive(whole >= 0);
    }
  }
  if (engine::Text* line = rewardLine_.get()) {
    // Payment is tested first, so an earlier warning gives way once the reward is earned.
    if (paid_)
      line->SetText("Reward earned! Close the ad when you like");
    else if (warned_)
      line->SetText("Closing now means no reward. Tap \u00d7 again to close");
    else
      line->SetText("Reward in " + std::to_string(std::max(0, shownSeconds_)) + " s");
  }
  // A short ad can be closed at its halfway point. If kCloseAfterSeconds were 5, a 6 second ad
  // would show the button at 3 and a 30 second ad at 5.
  const double closeAt = endless ? kCloseAfterSeconds : std::min(kCloseAfterSeconds, watch_ / 2);
  if (engine::GameObject* close = close_.get()) close->SetActive(elapsed >= closeAt);
}

void AdOverlay::PressClose() {
  // The first press on a rewarded ad that is not yet paid only warns; Advance is run again with
  // the last values so that the warning shows at once. A second press, or one after payment, goes
  // through to the callback. The warning is given once per ad, since only Open clears warned_.
  if (rewarded_ && !paid_ && !warned_) {
    warned_ = true;
    Advance(elapsed_, paid_);
    return;
  }
  if (onClose_) onClose_();
}

void AdOverlay::Close() {
  if (engine::GameObject* root = root_.get())
    if (!root->isDestroyPending()) engine_.Destroy(root);
  // With root_ empty, an Advance that arrives after closing does nothing.
  root_.reset();
  countdown_.reset();
  rewardLine_.reset();
  close_.reset();
}

}  // namespace ads
