/*
 * Builds the shared parts of menu screens as trees of game objects, each piece hung under a parent
 * transform. The calls layer: an object is created, given a place and size, then given an image,
 * text or button, and whole dialogs and screens are assembled from those. The canvas comes first,
 * because making it registers the sprites and icons the rest draws. Creation order is drawing
 * order, so covers and dialogs are made after what they hide. Screen components receive pointers
 * to the labels, sliders and buttons made for them, and buttons call back into them by operation
 * name.
 */
#include "game/scenes/MenuSceneKit.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/screens/ContentErrorScreen.h"
#include "game/screens/LevelLoader.h"
#include "game/screens/RewardAdWait.h"
#include "game/screens/SaveNotice.h"
#include "game/screens/ScreenFade.h"
#include "game/screens/SettingsPanel.h"
#include "game/world/MenuSprites.h"
#include "platform/engine/content/Content.h"
#include "platform/engine/core/Application.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/icons/Icons.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

// Two of these values are repeated as literals: kShade is kInk's hex at 0.45 alpha, and the pill
// in CoinBalance is kPanel's hex at 0.92. A change to either colour has to be made in both places
// to keep them matched.
const Color MenuSceneKit::kInk = Color::Hex(0x3b2a20);
const Color MenuSceneKit::kButton = Color::Hex(0xf4a259);
const Color MenuSceneKit::kPanel = Color::Hex(0xfff3e0);
const Color MenuSceneKit::kCoin = Color::Hex(0xffc93c);
const Color MenuSceneKit::kShade = Color::Hex(0x3b2a20, 0.45f);

// The active flag is set before the object is returned, so whatever a caller adds to a hidden
// object is added while it is already hidden.
GameObject* MenuSceneKit::Make(const std::string& name, Transform* parent, bool active) {
  GameObject* go = engine::Engine::Current().CreateGameObject(name, parent);
  go->SetActive(active);
  return go;
}

Transform& MenuSceneKit::Canvas(const std::string& name) {
  // The sprites images name are in the library before the first frame draws them.
  RegisterMenuSprites();
  // Both registrations run on each call, and SaveProblemNotice and ContentError come through here
  // too, so registering twice has to stay harmless.
  icons::RegisterAll();
  GameObject* canvas = Make(name);
  canvas->AddComponent<engine::RectTransform>();
  auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
  scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1920, 1080});
  // Every control whole on every phone and tablet shape, not only on 16:9.
  scaler->SetScreenMatchMode(engine::CanvasScaler::ScreenMatchMode::Expand);
  canvas->AddComponent<engine::Canvas>();
  return canvas->transform();
}

// Positions count from the middle of the parent with y upwards, in units of the 1920 x 1080
// reference: {700, 470} is near the top right corner, {0, -380} low in the middle.
engine::RectTransform* MenuSceneKit::Rect(Transform& parent, const std::string& name,
                                          Vector2 position, Vector2 size, bool active) {
  GameObject* go = Make(name, &parent, active);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

// Hidden unless the caller passes true, unlike Rect and Make, which show by default. It sits in
// the middle of its parent; Title and SaveProblemNotice move it afterwards.
GameObject* MenuSceneKit::Panel(Transform& parent, const std::string& name, Vector2 size,
                                Color color, bool active) {
  engine::RectTransform* rt = Rect(parent, name, {0, 0}, size, active);
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->SetColor(color);
  image->SetCornerRadius(24);
  return &rt->gameObject();
}

GameObject* MenuSceneKit::Backdrop(Transform& parent, const std::string& name, Color color,
                                   bool active) {
  // The reference size is only a start: Stretch then ties the rect to its parent, which may be
  // wider or taller than 16:9. The rounding Panel gave is undone, or the corners would show what
  // lies behind.
  GameObject* o = Panel(parent, name, {1920, 1080}, color, active);
  o->GetComponent<engine::RectTransform>()->Stretch();
  o->GetComponent<engine::Image>()->SetCornerRadius(0);
  return o;
}

// The returned object is hidden and draws nothing itself, as its image has zero alpha; it holds
// the shade, the card and whatever the caller adds. Content must be added after this call to land
// above the card, and a component that shows or hides this object takes the shade with it.
GameObject* MenuSceneKit::Dialog(Transform& parent, const std::string& name, Vector2 size) {
  GameObject* dialog = Panel(parent, name, size, Color(0, 0, 0, 0));
  // Children draw after their parent, so the card is drawn again over the shade.
  Panel(dialog->transform(), "Shade", {3840, 2160}, kShade, true)
      ->GetComponent<engine::Image>()
      ->SetCornerRadius(0);
  // Made after the shade so that it draws on top of it. The shade is centred on the dialog and
  // twice the reference size each way, so moving a dialog moves its shade as well.
  Panel(dialog->transform(), "Card", size, kPanel, true);
  return dialog;
}

engine::Text* MenuSceneKit::Label(Transform& parent, const std::string& name,
                                  const std::string& text, Vector2 position, Vector2 size,
                                  int fontSize) {
  engine::RectTransform* rt = Rect(parent, name, position, size);
  auto* label = rt->gameObject().AddComponent<engine::Text>(text);
  label->SetFontSize(fontSize);
  label->SetColor(kInk);
  return label;
}

engine::Text* MenuSceneKit::Heading(Transform& parent, const std::string& name,
                                    const std::string& text, Vector2 position, Vector2 size,
                                    int fontSize) {
  engine::Text* label = Label(parent, name, text, position, size, fontSize);
  label->SetFontStyle(engine::Text::FontStyle::Bold);
  return label;
}

// The caption child must keep the name "Text": WithIcon and Settings look it up by that name. The
// caption's box is 20 less than the button each way, so the default 360 x 120 button has a 340 x
// 100 caption. The caption exists even when empty, and the button is bound to nothing yet.
engine::Button* MenuSceneKit::PlainButton(Transform& parent, const std::string& name,
                                          const std::string& caption, Vector2 position,
                                          Vector2 size) {
  engine::RectTransform* rt = Rect(parent, name, position, size);
  auto* image = rt->gameObject().AddComponent<engine::Image>();
  image->SetColor(kButton);
  image->SetCornerRadius(20);
  auto* button = rt->gameObject().AddComponent<engine::Button>();
  Heading(rt->transform(), "Text", caption, {0, 0}, {size.x - 20, size.y - 20}, 40);
  return button;
}

namespace {
// The coin keeps its own gold; the line icons take the ink of the captions.
Color Tint(std::string_view icon) {
  return icon == icons::kCoin ? Color::white() : MenuSceneKit::kInk;
}
}  // namespace

// Measures the caption and the button once, at the call. Set the caption, its font size and the
// button's size first, since a later change does not move the icon or the text.
engine::Image* MenuSceneKit::WithIcon(engine::Button& button, std::string_view icon) {
  auto* rt = button.GetComponent<engine::RectTransform>();
  const Vector2 size = rt ? rt->sizeDelta() : Vector2{120, 120};
  engine::Transform* caption = button.transform().Find("Text");
  engine::Text* text = caption ? caption->gameObject().GetComponent<engine::Text>() : nullptr;
  // Without letters the icon stands alone at 0.58 of the shorter side: a 110 close button gets an
  // icon of about 64. The empty caption is switched off, not removed.
  if (!text || text->text().empty()) {
    if (caption) caption->gameObject().SetActive(false);
    return icons::Add(button.transform(), icon, std::min(size.x, size.y) * 0.58f, Tint(icon));
  }
  // Icon and caption as one group in the middle: the caption's width is guessed from its
  // letters, which the font draws about 0.55 of its size wide, its bold weight about 0.62.
  const float iconSize = std::min(size.y * 0.5f, 72.0f);
  const float perLetter = text->fontStyle() == engine::Text::FontStyle::Bold ? 0.62f : 0.55f;
  // The cap keeps the group at least 21 units from each side: icon + 18 + (width - icon - 60)
  // comes to width - 42. "Watch" in bold 40 on a 360 x 120 button needs 5 x 0.62 x 40 = 124, well
  // under its cap of 240.
  const float textWidth = std::min(
      static_cast<float>(text->text().size()) * perLetter * static_cast<float>(text->fontSize()),
      size.x - iconSize - 60);
  const float group = iconSize + 18 + textWidth;
  auto* textRect = caption->gameObject().GetComponent<engine::RectTransform>();
  textRect->SetSizeDelta({textWidth + 10, textRect->sizeDelta().y});
  // The group starts at -group / 2, and each part is placed by its own middle. For "Watch" the
  // icon is 60 and the group 60 + 18 + 124 = 202, so the icon's middle is at -101 + 30 = -71 and
  // the text's at -101 + 60 + 18 + 62 = 39, which leaves the gap of 18 between them.
  textRect->SetAnchoredPosition({-group / 2 + iconSize + 18 + textWidth / 2, 0});
  return icons::Add(button.transform(), icon, iconSize, Tint(icon), -group / 2 + iconSize / 2, 0);
}

// The coin hangs outside the label's rect, so the caller must leave room at its left. For a 240 x
// 80 label the coin is 72 and its middle is at -120 - 36 - 8 = -164: it covers -200 to -128, 8
// short of the label's edge. Left alignment keeps the figure beside it whatever its length.
void MenuSceneKit::PriceTag(engine::Text& price) {
  price.SetAlignment(engine::Text::Alignment::MiddleLeft);
  auto* rt = price.GetComponent<engine::RectTransform>();
  const Vector2 size = rt ? rt->sizeDelta() : Vector2{240, 80};
  const float coin = std::min(size.y, 72.0f);
  icons::Add(price.transform(), icons::kCoin, coin, Color::white(), -size.x / 2 - coin / 2 - 8, 0)
      ->gameObject()
      .name = "PriceCoin";
}

// Half the side as the corner radius turns the square into a circle, and the empty caption sends
// WithIcon down its icon-only path.
engine::Button* MenuSceneKit::CloseButton(Transform& parent, Vector2 position, float size) {
  engine::Button* button = PlainButton(parent, "CloseButton", "", position, {size, size});
  button->GetComponent<engine::Image>()->SetCornerRadius(size / 2);
  WithIcon(*button, icons::kClose);
  return button;
}

// The value of show is fixed here, so one binding either shows or hides and never toggles; opening
// and closing a dialog takes two buttons.
void MenuSceneKit::ShowOnClick(engine::Button& button, GameObject* object, bool show) {
  engine::Ref<GameObject> target = object;
  button.onClick.Add(object, button.gameObject().name, [target, show] {
    // Tested at the click, not at binding, so an empty reference makes the click do nothing.
    if (target) target->SetActive(show);
  });
}

// The operation is named by a string that the compiler does not check: renaming one on the target
// means changing the name here in each caller too. The target component must already exist, so
// screens add their component before their buttons.
engine::Button* MenuSceneKit::ButtonTo(Transform& parent, const std::string& name,
                                       const std::string& caption, Vector2 position,
                                       engine::Component* target, const std::string& op,
                                       std::vector<std::string> args, Vector2 size) {
  engine::Button* button = PlainButton(parent, name, caption, position, size);
  button->onClick.AddBinding(target, op, std::move(args));
  return button;
}

engine::Button* MenuSceneKit::ButtonShowing(Transform& parent, const std::string& name,
                                            const std::string& caption, Vector2 position,
                                            GameObject* object, bool show, Vector2 size) {
  engine::Button* button = PlainButton(parent, name, caption, position, size);
  ShowOnClick(*button, object, show);
  return button;
}

engine::Text* MenuSceneKit::Title(Transform& canvas, const std::string& text, Vector2 position) {
  GameObject* banner = Panel(canvas, "TitleBanner", {1180, 190}, Color::Hex(0xa8432f), true);
  banner->GetComponent<engine::RectTransform>()->SetAnchoredPosition(position);
  banner->GetComponent<engine::Image>()->SetCornerRadius(60);
  // The banner is decoration and must not catch touches meant for controls beneath it.
  banner->GetComponent<engine::Image>()->SetRaycastTarget(false);
  // Over a soft dark copy lower down, so the name stands off the banner.
  Heading(banner->transform(), "TitleShadow", text, {6, -8}, {1140, 170}, 116)
      ->SetColor(Color::Hex(0x5a2417, 0.55f));
  // Made after the shadow so that it lies over it. Only this front label is returned; the shadow
  // keeps the text given here, so a new title needs both changed.
  engine::Text* title = Heading(banner->transform(), "Title", text, {0, 0}, {1140, 170}, 116);
  title->SetColor(kPanel);
  return title;
}

// The returned label reads "0" until the caller writes the balance.
engine::Text* MenuSceneKit::CoinBalance(Transform& canvas) {
  engine::RectTransform* row = Rect(canvas, "CoinBalance", {700, 470}, {380, 100});
  // A cream pill, so the figure reads over a live scene as well as over a plain screen.
  auto* pill = row->gameObject().AddComponent<engine::Image>(Color::Hex(0xfff3e0, 0.92f));
  pill->SetCornerRadius(50);
  pill->SetRaycastTarget(false);
  icons::Add(row->transform(), icons::kCoin, 76, Color::white(), -130, 0)->gameObject().name =
      "Coin";
  // Read from the coin outwards, so the figure sits by the coin however many digits it has.
  engine::Text* coins = Heading(row->transform(), "Coins", "0", {55, 0}, {270, 90}, 52);
  coins->SetAlignment(engine::Text::Alignment::MiddleLeft);
  return coins;
}

// The screen is returned hidden, with the loader's fields pointing at its parts. The level,
// objective and amount texts are children of the order panel, so switching that one object shows
// or hides them together.
LevelLoader* MenuSceneKit::Loader(Transform& canvas) {
  GameObject* o = Backdrop(canvas, "LevelLoader", Color::Hex(0xf6e3c8));
  auto* loader = o->AddComponent<LevelLoader>();
  o->AddComponent<FadeIn>();
  Transform& l = o->transform();
  loader->heading =
      &Heading(l, "Heading", "Kitchen Courier", {0, 250}, {1200, 140}, 90)->gameObject();
  loader->gameLoading = &Label(l, "Loading", "Loading...", {0, 0}, {800, 100})->gameObject();
  loader->gameLoadingBottom = &Label(l, "Bottom", "Get ready!", {0, -250}, {800, 90})->gameObject();
  GameObject* order = Make("OrderPanel", &l);
  order->AddComponent<engine::RectTransform>();
  loader->levelObjectivePanel = order;
  Label(order->transform(), "LevelTitle", "Level", {0, 360}, {600, 90}, 52);
  loader->levelTxt = Heading(order->transform(), "Level", "", {0, 250}, {600, 100}, 72);
  loader->levelObjectiveTxt = Label(order->transform(), "Objective", "", {0, 100}, {1400, 160});
  Label(order->transform(), "AmountTitle", "Order Amount", {-150, -40}, {400, 90});
  loader->levelAmountTxt = Label(order->transform(), "Amount", "", {150, -40}, {300, 90});
  engine::RectTransform* bar = Rect(l, "Progress", {0, -380}, {1200, 40});
  bar->gameObject().AddComponent<engine::Image>()->SetColor(Color::Hex(0xe0c9a6));
  engine::RectTransform* fill = Rect(bar->transform(), "Fill", {0, 0}, {0, 0});
  fill->gameObject().AddComponent<engine::Image>()->SetColor(kButton);
  auto* slider = bar->gameObject().AddComponent<engine::Slider>();
  slider->SetFillRect(fill);
  // Room for the order hold's 2, 3 and 4 and the load after them.
  slider->SetRange(0, 5);
  // The bar only reports progress; the player must not be able to drag it.
  slider->SetInteractable(false);
  slider->SetColors(Color::white(), Color::white(), Color::white());
  loader->loadingSlider = slider;
  return loader;
}

// Hidden when returned, like any Dialog. The failure message and the cross also start hidden, and
// the dialog component holds both objects so that it can reveal them.
RewardAdWait* MenuSceneKit::AdWait(Transform& canvas) {
  GameObject* o = Dialog(canvas, "RewardAdWait", {800, 600});
  auto* dialog = o->AddComponent<RewardAdWait>();
  dialog->textHeading = Heading(o->transform(), "Heading", "Loading an ad", {0, 180}, {700, 100});
  dialog->counterText = Heading(o->transform(), "Counter", "5", {0, 20}, {300, 160}, 110);
  // It shares its middle, {0, 20}, with the counter, so the two would print over each other if
  // shown together.
  engine::Text* failed =
      Label(o->transform(), "LoadFailed", "No ad is ready. Try again later.", {0, 20}, {700, 200});
  failed->gameObject().SetActive(false);
  dialog->loadFailedText = &failed->gameObject();
  engine::Button* cross = ButtonTo(o->transform(), "CrossButton", "", {300, 230}, dialog,
                                   "CancelDialog", {}, {120, 120});
  cross->GetComponent<engine::Image>()->SetCornerRadius(60);
  WithIcon(*cross, icons::kClose);
  cross->gameObject().SetActive(false);
  dialog->crossButton = &cross->gameObject();
  return dialog;
}

GameObject* MenuSceneKit::EarnCoinPanel(Transform& canvas, engine::Component* screen,
                                        const std::string& op, const std::string& closeOp) {
  GameObject* panel = Dialog(canvas, "EarnCoinPanel", {900, 500});
  // The 50 is plain caption text; the reward itself is up to the operation bound to the watch
  // button.
  Heading(panel->transform(), "Title", "Watch an ad for 50 coins", {0, 150}, {850, 100});
  WithIcon(*ButtonTo(panel->transform(), "WatchButton", "Watch", {0, -60}, screen, op),
           icons::kVideo);
  engine::Button* close = CloseButton(panel->transform(), {390, 190});
  // With a closeOp the button only calls that operation and does not hide the panel, so hiding it
  // is then the operation's job. An empty name falls back to hiding the panel directly.
  if (closeOp.empty())
    ShowOnClick(*close, panel, false);
  else
    close->onClick.AddBinding(screen, closeOp);
  return panel;
}

namespace {

// A row of the settings dialog: its icon and name at the left.
void SettingRow(Transform& card, const std::string& name, std::string_view icon,
                const std::string& caption, float y) {
  icons::Add(card, icon, 72, MenuSceneKit::kInk, -440, y)->gameObject().name = name + "Icon";
  engine::Text* label =
      MenuSceneKit::Label(card, name + "Label", caption, {-190, y}, {400, 90}, 46);
  label->SetAlignment(engine::Text::Alignment::MiddleLeft);
}

// Neither range nor starting value is set here; the slider is handed to the SettingsPanel as it
// is.
engine::Slider* VolumeSlider(Transform& card, const std::string& name, float y) {
  engine::RectTransform* bar = MenuSceneKit::Rect(card, name, {250, y}, {440, 34});
  auto* track = bar->gameObject().AddComponent<engine::Image>();
  track->SetColor(Color::Hex(0xe0c9a6));
  track->SetCornerRadius(17);
  engine::RectTransform* fill = MenuSceneKit::Rect(bar->transform(), "Fill", {0, 0}, {0, 0});
  auto* fillImage = fill->gameObject().AddComponent<engine::Image>();
  fillImage->SetColor(MenuSceneKit::kButton);
  fillImage->SetCornerRadius(17);
  // Fill and handle let touches through, so they land on the track, the object that carries the
  // Slider. The handle is made after the fill to draw over it.
  fillImage->SetRaycastTarget(false);
  engine::RectTransform* knob = MenuSceneKit::Rect(bar->transform(), "Handle", {0, 0}, {70, 36});
  auto* knobImage = knob->gameObject().AddComponent<engine::Image>();
  knobImage->SetColor(MenuSceneKit::kInk);
  knobImage->SetCornerRadius(35);
  knobImage->SetRaycastTarget(false);
  auto* slider = bar->gameObject().AddComponent<engine::Slider>();
  slider->SetFillRect(fill);
  slider->SetHandleRect(knob);
  return slider;
}

}  // namespace

// The dialog is returned hidden and is opened by whatever button the scene binds to it. Rows are
// 130 apart, from y 170 down to -220, and a new row needs the card's 800 height and the note at
// -320 kept in mind.
SettingsPanel* MenuSceneKit::Settings(Transform& canvas) {
  GameObject* dialog = Dialog(canvas, "SettingsPanel", {1200, 800});
  auto* panel = dialog->AddComponent<SettingsPanel>();
  Transform& d = dialog->transform();
  Heading(d, "Title", "Settings", {0, 310}, {800, 110}, 66);
  SettingRow(d, "Music", icons::kMusic, "Music", 170);
  panel->musicSlider = VolumeSlider(d, "MusicSlider", 170);
  SettingRow(d, "Effects", icons::kSound, "Effects", 40);
  panel->effectsSlider = VolumeSlider(d, "EffectsSlider", 40);
  SettingRow(d, "Hints", icons::kHint, "Hints", -90);
  engine::Button* hints =
      ButtonTo(d, "HintsButton", "Off", {250, -90}, panel, "ToggleHints", {}, {240, 100});
  // The panel gets the caption inside the button, not the button, so that it can rewrite the word;
  // "Off" is only the text it starts with.
  panel->hintsTxt = hints->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  SettingRow(d, "LeftHanded", icons::kSwap, "Left-handed", -220);
  engine::Button* hands = ButtonTo(d, "LeftHandedButton", "Off", {250, -220}, panel,
                                   "ToggleLeftHanded", {}, {240, 100});
  panel->leftHandedTxt = hands->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
  Label(d, "LeftHandedNote", "Joystick and pedals on the right, steering on the left", {0, -320},
        {1100, 70}, 32);
  ShowOnClick(*CloseButton(d, {540, 340}), dialog, false);
  return panel;
}

engine::Button* MenuSceneKit::SettingsButton(Transform& parent, Vector2 position) {
  engine::Button* button = PlainButton(parent, "SettingsButton", "", position, {120, 120});
  button->GetComponent<engine::Image>()->SetCornerRadius(60);
  WithIcon(*button, icons::kSettings);
  return button;
}

// Uses a canvas of its own, so it does not depend on the scene's canvas being there or surviving.
// Each call builds a new one.
void MenuSceneKit::SaveProblemNotice(const std::string& why) {
  Transform& canvas = Canvas("SaveNoticeCanvas");
  // A high sort order puts the notice above canvases with a lower one, such as the menu's own.
  canvas.gameObject().GetComponent<engine::Canvas>()->SetSortOrder(100);
  // The canvas is the root of the notice, so keeping it keeps the panel, text and button below it
  // through a scene change.
  engine::Engine::Current().DontDestroyOnLoad(&canvas.gameObject());
  GameObject* panel = Panel(canvas, "SaveNotice", {1500, 130}, Color::Hex(0xb3412e), true);
  panel->GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, 460});
  auto* notice = panel->AddComponent<SaveNotice>();
  engine::Text* text =
      Label(panel->transform(), "Message", SaveNotice::Message(why), {-90, 0}, {1250, 110}, 38);
  text->SetColor(Color::white());
  notice->message = text;
  ButtonTo(panel->transform(), "CloseButton", "OK", {640, 0}, notice, "Close", {}, {160, 100});
}

// The report is made before anything is built, so the refusal is recorded ahead of the screen. A
// camera and light are made here because this screen stands in for the scene that would have made
// them.
ContentErrorScreen* MenuSceneKit::ContentError(const std::string& scene, const std::string& error) {
  engine::Log::Error("{}: the scene cannot be built from its content: {}", scene, error);
  engine::Application::ReportRefusedContent(fmt::format("{}: {}", scene, error));
  CameraAndLight({0, 1, -10}, {0, 0, 0});
  Transform& canvas = Canvas();
  Backdrop(canvas, "Background", Color::Hex(0xf6e3c8), true);
  GameObject* root = Make("ContentError", &canvas);
  root->AddComponent<engine::RectTransform>();
  auto* screen = root->AddComponent<ContentErrorScreen>();
  screen->sceneName = scene;
  Transform& t = root->transform();
  Heading(t, "Heading", "The game's files are damaged", {0, 400}, {1600, 110}, 72);
  Label(t, "Scene", fmt::format("\"{}\" cannot be opened:", scene), {0, 290}, {1600, 80});
  // Paths inside the content folder are shown from it, and only the first few problems, each
  // cut short: the whole report is in the log.
  const std::string dir = (engine::ContentDir() / "").string();
  std::string shown;
  size_t lines = 0, start = 0;
  // Start may equal the size, after a final newline or for an empty error; find then gives npos,
  // substr gives an empty line and the loop ends. It never passes the size, which would make
  // substr throw.
  while (start <= error.size() && lines < 4) {
    size_t end = error.find('\n', start);
    std::string line =
        error.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.starts_with(dir)) line = "content/" + line.substr(dir.size());
    // The prefix is shortened before the cut to 110, so the limit is spent on the part that tells
    // files apart.
    shown += (shown.empty() ? "" : "\n") + engine::Excerpt(line, 110);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  engine::Text* message = Label(t, "Message", shown, {0, 40}, {1800, 380}, 36);
  screen->message = message;
  Label(t, "Hint", "Reinstalling the game brings its files back. Saved progress is kept.",
        {0, -210}, {1600, 80}, 36);
  // With the menu loaded, Quit and Back stand side by side, from 40 to 400 and from -400 to -40.
  // Otherwise Back is hidden and Quit takes the middle. The choice is made once, while building.
  ButtonTo(t, "QuitButton", "Quit", {ContentErrorScreen::MenuLoaded() ? 220.0f : 0.0f, -360},
           screen, "Quit");
  engine::Button* back = ButtonTo(t, "BackButton", "Back", {-220, -360}, screen, "Back");
  back->gameObject().SetActive(ContentErrorScreen::MenuLoaded());
  screen->backButton = &back->gameObject();
  // Added to the canvas last, so that once shown it covers the whole error screen, its buttons
  // included.
  screen->loader = Loader(canvas);
  return screen;
}

// Makes new objects without looking for existing ones, so one call per scene is enough. The sun's
// angles are fixed and do not follow the camera's.
void MenuSceneKit::CameraAndLight(engine::Vector3 cameraPosition, engine::Vector3 cameraAngles) {
  GameObject* camera = Make("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();
  camera->transform().SetPosition(cameraPosition);
  camera->transform().SetEulerAngles(cameraAngles);
  GameObject* sun = Make("Sun");
  sun->AddComponent<engine::Light>();
  sun->transform().SetEulerAngles({48, -35, 0});
}

}  // namespace game
