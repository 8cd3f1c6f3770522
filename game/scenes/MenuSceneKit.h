#pragma once
// The pieces every menu scene is made of: a canvas, labels, panels and buttons bound to
// operations, the loading screen, the rewarded-ad wait dialog, the earn-coins panel, a camera and
// a light.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Math.h"

namespace engine {
class Button;
class Image;
class Component;
class GameObject;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ContentErrorScreen;
class LevelLoader;
class RewardAdWait;
class SettingsPanel;

class MenuSceneKit {
 public:
  MenuSceneKit() = delete;

  static engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr,
                                  bool active = true);
  // A 1920 x 1080 reference canvas.
  static engine::Transform& Canvas(const std::string& name = "Canvas");
  static engine::RectTransform* Rect(engine::Transform& parent, const std::string& name,
                                     engine::Vector2 position, engine::Vector2 size,
                                     bool active = true);
  static engine::GameObject* Panel(engine::Transform& parent, const std::string& name,
                                   engine::Vector2 size, engine::Color color, bool active = false);
  // A square-cornered panel over the whole screen, whatever its shape (a wide phone or a tablet,
  // not only the 16:9 reference).
  static engine::GameObject* Backdrop(engine::Transform& parent, const std::string& name,
                                      engine::Color color, bool active = false);
  // A panel that opens over the screen: the screen behind dims and takes no touches meanwhile.
  static engine::GameObject* Dialog(engine::Transform& parent, const std::string& name,
                                    engine::Vector2 size);
  static engine::Text* Label(engine::Transform& parent, const std::string& name,
                             const std::string& text, engine::Vector2 position,
                             engine::Vector2 size, int fontSize = 44);
  // A label in the bold weight: titles, headlines and the figures a player reads at a glance.
  static engine::Text* Heading(engine::Transform& parent, const std::string& name,
                               const std::string& text, engine::Vector2 position,
                               engine::Vector2 size, int fontSize = 44);
  static engine::Button* ButtonTo(engine::Transform& parent, const std::string& name,
                                  const std::string& caption, engine::Vector2 position,
                                  engine::Component* target, const std::string& op,
                                  std::vector<std::string> args = {},
                                  engine::Vector2 size = {360, 120});
  // A button that shows or hides an object; no operation of a screen does that.
  static engine::Button* ButtonShowing(engine::Transform& parent, const std::string& name,
                                       const std::string& caption, engine::Vector2 position,
                                       engine::GameObject* object, bool show,
                                       engine::Vector2 size = {360, 120});
  // A button bound later with ShowOnClick: a canvas draws in the order of its children, so a
  // dialog is made after the buttons it must cover, and those that open it are bound then.
  static engine::Button* PlainButton(engine::Transform& parent, const std::string& name,
                                     const std::string& caption, engine::Vector2 position,
                                     engine::Vector2 size = {360, 120});
  static void ShowOnClick(engine::Button& button, engine::GameObject* object, bool show);
  // Puts an icon (platform/icons) on a button: alone in its middle when the caption is empty,
  // else before the caption, the two centred together.
  static engine::Image* WithIcon(engine::Button& button, std::string_view icon);
  // A price label as a tag: the coin icon before the figure, shown and hidden with it.
  static void PriceTag(engine::Text& price);
  // A round close button with the cross icon, bound to nothing yet.
  static engine::Button* CloseButton(engine::Transform& parent, engine::Vector2 position,
                                     float size = 110);
  // The game's name on its banner: bold cream letters over a soft shadow, on terracotta.
  static engine::Text* Title(engine::Transform& canvas, const std::string& text,
                             engine::Vector2 position);
  // The coin icon and the balance label in the top corner.
  static engine::Text* CoinBalance(engine::Transform& canvas);
  static LevelLoader* Loader(engine::Transform& canvas);
  static RewardAdWait* AdWait(engine::Transform& canvas);
  // "Watch an ad for 50 coins" with its watch button bound to `op` on `screen`, and a close
  // button bound to `closeOp` (or plain hiding when empty).
  static engine::GameObject* EarnCoinPanel(engine::Transform& canvas, engine::Component* screen,
                                           const std::string& op, const std::string& closeOp);
  // The settings dialog (hidden), with its close button.
  static SettingsPanel* Settings(engine::Transform& canvas);
  // A round button with the settings icon; bound with ShowOnClick once the dialog is made.
  static engine::Button* SettingsButton(engine::Transform& parent, engine::Vector2 position);
  // When the preference store cannot be written: a notice over the top of the screen, kept across
  // scenes until the player closes it.
  static void SaveProblemNotice(const std::string& why);
  // In place of a scene whose content is refused: logs `error`, records the refusal for the run
  // and builds the plain error screen naming what is wrong and where.
  static ContentErrorScreen* ContentError(const std::string& scene, const std::string& error);
  static void CameraAndLight(engine::Vector3 cameraPosition, engine::Vector3 cameraAngles);

  static const engine::Color kInk, kButton, kPanel, kCoin, kShade;
};

}  // namespace game
